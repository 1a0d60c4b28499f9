// How the listening socket claims its port: alone, and again at once after a
// restart. The two systems spell that differently.
#pragma once

#include <boost/asio/ip/tcp.hpp>

void allowQuickRestart(boost::asio::ip::tcp::acceptor& acceptor);

// How the listening socket claims its port: alone, and again at once after a
// restart; and what a socket bound to every address is reached by. The two
// systems spell both differently.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <vector>

namespace log_view {

void allowQuickRestart(boost::asio::ip::tcp::acceptor& acceptor);

// This machine's addresses, on every interface that is up; none where the
// system will not say. An IPv6 link-local address is left out: a URL names
// it only with its interface, which no browser sends back as it was written.
std::vector<boost::asio::ip::address> machineAddresses();

}  // namespace log_view

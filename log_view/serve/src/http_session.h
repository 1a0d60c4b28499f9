// One client's connection, from its first request on.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "log_view/client_connection.h"
#include "log_view/event_stream.h"
#include "log_view/log_follower.h"
#include "log_view/read_back_pool.h"
#include "log_view/routes.h"

namespace log_view {

// Reads the client's requests and answers them in turn (keep-alive) until it
// closes, sends too much, goes quiet, or asks for a streamed answer, which
// then takes the connection over. An answer read back from the log is made
// on `readBack`'s threads, and sent from the io thread once it is whole.
void serveConnection(boost::asio::ip::tcp::socket socket, ClientSlot slot, const Routes& routes, EventHub& events,
                     const LogFollower& follower, ReadBackPool& readBack);

}  // namespace log_view

// The HTTP side of log-view: one event loop (the io thread) accepts and
// serves every client, so an open page costs a socket and a few kilobytes,
// not a thread; what must be read back from the log is read on a few
// worker threads, so a slow disk holds up only the answer that needs it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>

#include "log_view/client_connection.h"
#include "log_view/event_stream.h"
#include "log_view/log_follower.h"
#include "log_view/read_back_pool.h"
#include "log_view/routes.h"

namespace log_view {

class HttpServer {
public:
    // Binds and listens; throws boost::system::system_error when it cannot
    // (a port taken, an address not this machine's).
    HttpServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, EventHub& events,
               const LogFollower& follower);

    boost::asio::ip::tcp::endpoint endpoint() const { return acceptor_.local_endpoint(); }
    // `routes` knows the port bound, so it comes once the server has one.
    void start(const Routes& routes);

private:
    void acceptNext();
    void acceptAgainLater();

    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retryTimer_;
    const Routes* routes_ = nullptr;
    EventHub& events_;
    const LogFollower& follower_;
    std::shared_ptr<ClientPool> clients_;
    ReadBackPool readBack_;  // declared last: its workers are joined first
};

}  // namespace log_view

// The live updates (/events, Server-Sent Events) of every open page.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <memory>
#include <vector>

#include "log_view/client_connection.h"
#include "log_view/log_follower.h"
#include "log_view/time_marks.h"

namespace log_view {

class EventClient;

// The pages listening for live updates; each is sent what changed when it
// has taken in the last update, so a slow one only hears less often. A page
// whose connection ended is let go at the next update or keep-alive.
class EventHub {
public:
    EventHub(boost::asio::io_context& io, const LogFollower& follower, const TimeMarks& arrivals);
    // Sends `header` and the first update, then an update whenever notifyAll() is called.
    void open(boost::beast::tcp_stream stream, ClientSlot slot, const HttpResponse& header);
    // Something changed in the log: tell every page.
    void notifyAll();
    void startHeartbeat();

private:
    template <typename Action>
    void forEachClient(Action action);

    const LogFollower& follower_;
    const TimeMarks& arrivals_;
    boost::asio::steady_timer heartbeat_;
    std::vector<std::shared_ptr<EventClient>> clients_;
};

}  // namespace log_view

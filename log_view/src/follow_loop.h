// Looks at the log every few milliseconds on the server's event loop, and
// says when something changed.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>

#include "log_view/log_follower.h"

class FollowLoop {
public:
    FollowLoop(boost::asio::io_context& io, LogFollower& follower, std::function<void()> onChange);
    void start();

private:
    void look();
    void lookAgainIn(std::chrono::milliseconds delay);

    LogFollower& follower_;
    boost::asio::steady_timer timer_;
    std::function<void()> onChange_;
};

// Looks at the log every few milliseconds on the server's event loop, the
// follower's thread, and says when something changed. A look is one poll();
// while a history is read, the next comes a millisecond later, so that the
// pieces are taken in as they are read, without the loop ever waiting.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>

#include "log_view/log_follower.h"
#include "log_view/time_marks.h"

namespace log_view {

class FollowLoop {
public:
    FollowLoop(boost::asio::io_context& io, LogFollower& follower, TimeMarks& arrivals, std::function<void()> onChange);
    void start();

private:
    void look();
    void lookAgainIn(std::chrono::milliseconds delay);
    void noteArrivals(const FollowStatus& before, std::uint64_t readingsBefore, bool moreToRead);

    LogFollower& follower_;
    TimeMarks& arrivals_;
    // The end of the log was reached once: readings read after that are
    // seen arriving, those before were there already and have no time.
    bool caughtUp_ = false;
    std::chrono::steady_clock::time_point lastLook_ = std::chrono::steady_clock::now();
    boost::asio::steady_timer timer_;
    std::function<void()> onChange_;
};

}  // namespace log_view

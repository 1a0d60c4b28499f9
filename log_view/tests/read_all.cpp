/*
 * Polls a follower until a poll brings nothing and its history is done, sleeping in between only
 * when idle, and fails the test after two minutes.
 */
#include "read_all.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace log_view {

void readAll(LogFollower& follower)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (follower.poll()) {
            continue;
        }
        if (follower.history().done) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // FAIL returns from this function alone; the calling test goes on.
    FAIL() << "the log was never read to its end";
}

}  // namespace log_view

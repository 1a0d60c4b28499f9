#include "follow_loop.h"

namespace log_view {

namespace {

// Well inside the quarter of a second a new line may take to reach the page,
// and cheap: one open, one stat and one close of the log.
constexpr std::chrono::milliseconds kLookInterval{50};
// A large log being read: the next piece at once, once the loop has served
// whatever came in meanwhile.
constexpr std::chrono::milliseconds kNoDelay{0};
// A long log read on every core: its next pieces are looked for this soon.
constexpr std::chrono::milliseconds kHistoryWait{1};
// The most readings a board can send in a second: 115200 bit/s, 10 bits a
// byte on the line, 3 bytes a reading. A look that finds many more than that
// since the last found a log written before (another file put in its place),
// not readings arriving; twice as many, and a few, allow for a late look.
constexpr double kLineReadingsPerSecond = 115200.0 / 10 / 3;
constexpr double kArrivalAllowance = 2.0;
constexpr std::uint64_t kArrivalSlack = 64;

bool sameLook(const FollowStatus& before, const FollowStatus& after)
{
    return before.following == after.following && before.runs == after.runs &&
           before.runReadings == after.runReadings && before.malformedLines == after.malformedLines;
}

}  // namespace

FollowLoop::FollowLoop(boost::asio::io_context& io, LogFollower& follower, TimeMarks& arrivals,
                       std::function<void()> onChange)
    : follower_(follower), arrivals_(arrivals), timer_(io), onChange_(std::move(onChange))
{
}

void FollowLoop::start()
{
    look();
}

void FollowLoop::look()
{
    const FollowStatus before = follower_.status();
    // A notice can change alone: a missing log that turns up as a folder.
    const std::string noticeBefore = follower_.runNotice();
    const std::uint64_t readingsBefore = follower_.readings().size();
    const bool moreToRead = follower_.poll();
    noteArrivals(before, readingsBefore, moreToRead);
    if (!sameLook(before, follower_.status()) || follower_.runNotice() != noticeBefore) {
        onChange_();
    }
    if (moreToRead) {
        lookAgainIn(kNoDelay);
    } else {
        lookAgainIn(follower_.history().done ? kLookInterval : kHistoryWait);
    }
}

void FollowLoop::noteArrivals(const FollowStatus& before, std::uint64_t readingsBefore, bool moreToRead)
{
    const std::uint64_t readings = follower_.readings().size();
    if (follower_.status().runs != before.runs) {
        arrivals_.clear();
        readingsBefore = 0;
        if (moreToRead && readings == 0) {
            return;  // the look that found a new run: it is read from its start at once, as it arrives
        }
    }
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> sinceLastLook = now - lastLook_;
    lastLook_ = now;
    const auto plausible =
        kArrivalSlack + static_cast<std::uint64_t>(sinceLastLook.count() * kLineReadingsPerSecond * kArrivalAllowance);
    // A look that leaves more to read, or a history still being read, is
    // reading what was written before: a backlog has no time of its own.
    const bool caughtUp = !moreToRead && follower_.history().done;
    if (caughtUp_ && caughtUp && readings > readingsBefore && readings - readingsBefore <= plausible) {
        arrivals_.add(readingsBefore, readings, TimeMarks::Clock::now());
    }
    caughtUp_ = caughtUp;
}

void FollowLoop::lookAgainIn(std::chrono::milliseconds delay)
{
    timer_.expires_after(delay);
    timer_.async_wait([this](const boost::system::error_code& error) {
        if (!error) {
            look();
        }
    });
}

}  // namespace log_view

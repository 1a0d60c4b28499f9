// When log-view saw the readings of the current run arrive: the log itself
// holds no times. A mark covers the readings that came within one second
// (the first look that brought one, and the last), so the memory grows with
// the run's seconds, not with its readings: 16 bytes a second, 1.4 MB a day.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace log_view {

// Readings [first, first + count) (indices from 0) arrived between
// firstSeenMs and lastSeenMs (milliseconds since 1970, UTC), spread evenly
// as far as anyone knows.
struct ArrivalSpan {
    std::uint64_t first;
    std::uint64_t count;
    std::int64_t firstSeenMs;
    std::int64_t lastSeenMs;
};

class TimeMarks {
public:
    using Clock = std::chrono::system_clock;

    explicit TimeMarks(Clock::time_point epoch = Clock::now());

    // A new run: what was seen belongs to the last one.
    void clear();
    // Readings [first, end) were seen in the log at `seen`.
    void add(std::uint64_t first, std::uint64_t end, Clock::time_point seen);
    // The arrivals of readings [from, to), in order; neighbours merged when
    // there are more than `most`, so that a long range answers in a few KB.
    std::vector<ArrivalSpan> between(std::uint64_t from, std::uint64_t to, std::uint64_t most) const;
    std::uint64_t size() const { return marks_.size(); }
    // How many of the run's `count` readings come before the first one seen
    // arriving: those that were in the log before log-view started.
    std::uint64_t untimedBefore(std::uint64_t count) const
    {
        return marks_.empty() ? count : std::min(count, marks_.front().first);
    }
    static constexpr std::size_t kMarkBytes = 16;

private:
    // Times in hundredths of a second since the epoch: finer than a look at
    // the log, and 32 bits of them last 497 days.
    struct Mark {
        std::uint64_t first;
        std::uint32_t firstSeen;
        std::uint16_t count;
        std::uint16_t span;
    };

    std::uint32_t ticksSince(Clock::time_point seen) const;
    std::int64_t unixMs(std::uint64_t ticks) const;
    ArrivalSpan spanOf(const Mark& mark) const;

    Clock::time_point epoch_;
    std::deque<Mark> marks_;
};

}  // namespace log_view

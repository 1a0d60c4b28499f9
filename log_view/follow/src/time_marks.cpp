#include "log_view/time_marks.h"

#include <algorithm>
#include <limits>

namespace log_view {

namespace {

constexpr std::int64_t kMsPerTick = 10;
// A mark holds the readings of one second at most: the times between its
// first and last look are spread evenly, which is right to within a look
// or two for a board sending at a steady rate.
constexpr std::uint32_t kTicksPerMark = 100;
constexpr std::uint64_t kMostReadingsPerMark = std::numeric_limits<std::uint16_t>::max();

}  // namespace

static_assert(sizeof(std::uint64_t) + sizeof(std::uint32_t) + 2 * sizeof(std::uint16_t) == TimeMarks::kMarkBytes);

TimeMarks::TimeMarks(Clock::time_point epoch) : epoch_(epoch) {}

void TimeMarks::clear()
{
    marks_.clear();
}

std::uint32_t TimeMarks::ticksSince(Clock::time_point seen) const
{
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(seen - epoch_).count() / kMsPerTick;
    // A clock set back before log-view started counts as its start.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ticks, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::int64_t TimeMarks::unixMs(std::uint64_t ticks) const
{
    const auto epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(epoch_.time_since_epoch()).count();
    return epochMs + static_cast<std::int64_t>(ticks) * kMsPerTick;
}

void TimeMarks::add(std::uint64_t first, std::uint64_t end, Clock::time_point seen)
{
    const std::uint32_t now = ticksSince(seen);
    while (first < end) {
        if (!marks_.empty()) {
            Mark& last = marks_.back();
            const bool follows = last.first + last.count == first;
            // A clock set back counts as no time passing.
            const std::uint32_t elapsed = now > last.firstSeen ? now - last.firstSeen : 0;
            if (follows && elapsed < kTicksPerMark && last.count < kMostReadingsPerMark) {
                const std::uint64_t taken = std::min(end - first, kMostReadingsPerMark - last.count);
                last.count = static_cast<std::uint16_t>(last.count + taken);
                last.span = static_cast<std::uint16_t>(elapsed);
                first += taken;
                continue;
            }
        }
        const std::uint64_t taken = std::min(end - first, kMostReadingsPerMark);
        marks_.push_back(Mark{first, now, static_cast<std::uint16_t>(taken), 0});
        first += taken;
    }
}

ArrivalSpan TimeMarks::spanOf(const Mark& mark) const
{
    return {mark.first, mark.count, unixMs(mark.firstSeen), unixMs(std::uint64_t{mark.firstSeen} + mark.span)};
}

std::vector<ArrivalSpan> TimeMarks::between(std::uint64_t from, std::uint64_t to, std::uint64_t most) const
{
    // The first mark that ends after `from`, up to the first that starts at `to` or later.
    const auto begin = std::partition_point(marks_.begin(), marks_.end(),
                                            [from](const Mark& mark) { return mark.first + mark.count <= from; });
    const auto end = std::partition_point(begin, marks_.end(), [to](const Mark& mark) { return mark.first < to; });
    const auto found = static_cast<std::uint64_t>(end - begin);
    const std::uint64_t perSpan = most == 0 ? 1 : std::max<std::uint64_t>(1, (found + most - 1) / most);
    std::vector<ArrivalSpan> spans;
    std::uint64_t inSpan = 0;
    for (auto at = begin; at != end; ++at) {
        const ArrivalSpan next = spanOf(*at);
        // Merged only where the readings follow on: readings seen at no
        // time lie between the others and keep having none.
        if (!spans.empty() && inSpan < perSpan && spans.back().first + spans.back().count == next.first) {
            spans.back().count += next.count;
            spans.back().lastSeenMs = next.lastSeenMs;
            ++inSpan;
        } else {
            spans.push_back(next);
            inSpan = 1;
        }
    }
    return spans;
}

}  // namespace log_view

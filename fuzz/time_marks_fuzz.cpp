// When log-view saw readings arrive (TimeMarks), against a plain record of
// every look: whatever the looks (any number of readings, readings never
// seen arriving between them, a clock set back, a new run), an answer for
// readings [from, to) holds every reading seen there once, in order, and no
// reading never seen; each reading within the times of its span while the
// clock ran forward; at most `most` spans where no reading is missing; the
// readings before the first seen counted; and the marks grow with the looks,
// not with the readings.
//
// Input: steps of four bytes. The first byte's low two bits choose: a look
// that saw readings (0, 1), a question (2), a new run or the clock set back
// (3); the other bytes say how many readings, how far, which range.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "log_view/time_marks.h"

namespace {

using log_view::ArrivalSpan;
using log_view::TimeMarks;

using Clock = TimeMarks::Clock;

constexpr std::size_t kStepBytes = 4;
constexpr std::int64_t kMsPerTick = 10;  // as TimeMarks keeps its times
constexpr std::int64_t kEpochMs = 1'800'000'000'000;
constexpr std::uint64_t kMostReadingsPerMark = 65535;
constexpr unsigned kBitsPerByte = 8;

// Readings [first, end) seen at one look, `ms` after 1970.
struct Look {
    std::uint64_t first;
    std::uint64_t end;
    std::int64_t ms;
};

struct Run {
    std::vector<Look> looks;  // in order, each after the one before
    std::uint64_t next = 0;   // the reading after the last one seen
    bool gapless = true;      // no reading between two looks unseen
    bool clockForward = true;
    std::uint64_t mostMarks = 0;
};

// The span of `spans` that holds reading `index`, or none.
const ArrivalSpan* spanOf(const std::vector<ArrivalSpan>& spans, std::uint64_t index)
{
    const auto after = std::upper_bound(spans.begin(), spans.end(), index,
                                        [](std::uint64_t i, const ArrivalSpan& span) { return i < span.first; });
    if (after == spans.begin()) {
        return nullptr;
    }
    const ArrivalSpan& span = *(after - 1);
    return index < span.first + span.count ? &span : nullptr;
}

void checkAnswer(const Run& run, const std::vector<ArrivalSpan>& spans, std::uint64_t from, std::uint64_t to,
                 std::uint64_t most)
{
    for (std::size_t i = 0; i < spans.size(); ++i) {
        fuzz::require(spans[i].count > 0, "an empty span");
        // A clock set back may leave a later mark seen before an earlier one.
        fuzz::require(!run.clockForward || spans[i].firstSeenMs <= spans[i].lastSeenMs,
                      "a span from " + std::to_string(spans[i].firstSeenMs) + " back to " +
                          std::to_string(spans[i].lastSeenMs));
        fuzz::require(i == 0 || spans[i - 1].first + spans[i - 1].count <= spans[i].first, "spans out of order");
    }
    // Every reading seen in [from, to) is in a span, at its look's time;
    // every span holds readings seen, and nothing else.
    std::uint64_t inSpans = 0;
    for (const ArrivalSpan& span : spans) {
        inSpans += span.count;
    }
    std::uint64_t seenInSpans = 0;
    for (const Look& look : run.looks) {
        const std::uint64_t begin = std::max(look.first, from);
        const std::uint64_t end = std::min(look.end, to);
        for (const std::uint64_t index : {begin, end - 1}) {
            if (begin >= end) {
                break;
            }
            const ArrivalSpan* span = spanOf(spans, index);
            fuzz::require(span != nullptr, "reading " + std::to_string(index) + ", seen, is in no span");
            fuzz::require(!run.clockForward || (span->firstSeenMs <= look.ms && look.ms <= span->lastSeenMs),
                          "reading " + std::to_string(index) + " seen at " + std::to_string(look.ms) +
                              " is in a span from " + std::to_string(span->firstSeenMs) + " to " +
                              std::to_string(span->lastSeenMs));
        }
    }
    // Both in order: each span against the looks it meets.
    auto look = run.looks.begin();
    for (const ArrivalSpan& span : spans) {
        const std::uint64_t spanEnd = span.first + span.count;
        while (look != run.looks.end() && look->end <= span.first) {
            ++look;
        }
        for (auto meets = look; meets != run.looks.end() && meets->first < spanEnd; ++meets) {
            seenInSpans += std::min(spanEnd, meets->end) - std::max(span.first, meets->first);
        }
    }
    fuzz::require(seenInSpans == inSpans, "a span holds readings never seen arriving");
    if (run.gapless && most > 0) {
        fuzz::require(spans.size() <= most, std::to_string(spans.size()) + " spans where " + std::to_string(most) +
                                                " were asked for and none is missing");
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TimeMarks marks{Clock::time_point(std::chrono::milliseconds(kEpochMs))};
    Run run;
    std::int64_t nowMs = kEpochMs;
    for (std::size_t at = 0; at + kStepBytes <= size; at += kStepBytes) {
        const std::uint8_t* step = data + at;
        const unsigned kind = step[0] & 3U;
        if (kind < 2) {
            // Readings never seen arriving first (read as the history), then the look's.
            const std::uint64_t unseen = (step[0] & 4U) != 0 ? step[1] : 0;
            const std::uint64_t count =
                step[1] | std::uint64_t{step[2]} << kBitsPerByte | std::uint64_t{step[3] & 1U} << (2 * kBitsPerByte);
            nowMs += kMsPerTick * (step[3] >> 1U);
            const std::uint64_t first = run.next + unseen;
            marks.add(first, first + count, Clock::time_point(std::chrono::milliseconds(nowMs)));
            if (count > 0) {
                // A clock set back before log-view started counts as its start.
                run.looks.push_back({first, first + count, std::max(nowMs, kEpochMs)});
                run.gapless = run.gapless && unseen == 0;
                run.mostMarks += 1 + count / kMostReadingsPerMark;
            }
            run.next = first + count;
            fuzz::require(marks.size() <= run.mostMarks, "more marks than looks");
        } else if (kind == 2) {
            const std::uint64_t from = run.next * step[1] / UINT8_MAX;
            const std::uint64_t to = from + (run.next + 1 - from) * step[2] / UINT8_MAX;
            const std::uint64_t most = step[3] % 16;
            checkAnswer(run, marks.between(from, to, most), from, to, most);
            const std::uint64_t untimed = run.looks.empty() ? run.next : std::min(run.next, run.looks.front().first);
            fuzz::require(marks.untimedBefore(run.next) == untimed, "the readings before the first seen miscounted");
        } else if ((step[1] & 1U) == 0) {
            marks.clear();
            run = Run{};
        } else {
            nowMs -= kMsPerTick * step[2];  // the clock set back
            run.clockForward = false;
        }
    }
    return 0;
}

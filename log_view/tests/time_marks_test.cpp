// When readings were seen arriving: a mark a second whatever the rate, each
// reading's time within its second, none for readings never seen arriving.
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

#include "log_view/time_marks.h"

namespace log_view {

namespace {

using std::chrono::milliseconds;

const TimeMarks::Clock::time_point kStart = TimeMarks::Clock::time_point(milliseconds(1'800'000'000'000));

std::int64_t ms(TimeMarks::Clock::time_point at)
{
    return std::chrono::duration_cast<milliseconds>(at.time_since_epoch()).count();
}

// Readings at `perLook` a look, a look every 50 ms (20 a second), for `looks` looks.
TimeMarks following(std::uint64_t perLook, std::uint64_t looks, std::uint64_t firstReading = 0)
{
    TimeMarks marks(kStart);
    for (std::uint64_t look = 0; look < looks; ++look) {
        const std::uint64_t first = firstReading + look * perLook;
        marks.add(first, first + perLook, kStart + milliseconds(50 * look));
    }
    return marks;
}

TEST(TimeMarks, OneMarkASecondAtAnyRate)
{
    struct Case {
        std::uint64_t perLook;  // readings a look of 50 ms
        std::uint64_t looks;
        std::uint64_t marks;
    };
    const std::vector<Case> cases = {
        {192, 1200, 60},  // the line rate, a minute
        {1, 1200, 60},    // 20 a second
        {192, 72000, 3600},
    };
    for (const Case& c : cases) {
        const TimeMarks marks = following(c.perLook, c.looks);
        EXPECT_EQ(marks.size(), c.marks) << c.perLook << " a look";
        const std::vector<ArrivalSpan> all = marks.between(0, c.perLook * c.looks, 0);
        ASSERT_EQ(all.size(), c.marks);
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].first, i * 20 * c.perLook);
            EXPECT_EQ(all[i].count, 20 * c.perLook);
            EXPECT_EQ(all[i].firstSeenMs, ms(kStart) + static_cast<std::int64_t>(i) * 1000);
            EXPECT_EQ(all[i].lastSeenMs, all[i].firstSeenMs + 950);
        }
    }
}

TEST(TimeMarks, ReadingsNeverSeenArrivingHaveNoMark)
{
    // 1000 readings were there before; then two seconds of live ones; then
    // a backlog (never added) and live ones again.
    TimeMarks marks = following(10, 40, 1000);
    marks.add(5000, 5010, kStart + milliseconds(2500));
    const std::vector<ArrivalSpan> all = marks.between(0, 6000, 0);
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0].first, 1000U);
    EXPECT_EQ(all[2].first, 5000U);
    EXPECT_TRUE(marks.between(0, 1000, 0).empty());
    EXPECT_TRUE(marks.between(1400, 5000, 0).empty());
    // The readings before the first seen arriving, exactly; a later backlog is not among them.
    EXPECT_EQ(marks.untimedBefore(6000), 1000U);
    EXPECT_EQ(TimeMarks(kStart).untimedBefore(700), 700U);
    // Thinned to fit a few columns, the gap stays a gap.
    const std::vector<ArrivalSpan> thinned = marks.between(0, 6000, 1);
    ASSERT_EQ(thinned.size(), 2U);
    EXPECT_EQ(thinned[0].first, 1000U);
    EXPECT_EQ(thinned[0].count, 400U);
    EXPECT_EQ(thinned[0].lastSeenMs, ms(kStart) + 1950);
    EXPECT_EQ(thinned[1].first, 5000U);
}

TEST(TimeMarks, AskedForAPartTheMarksOverlappingItAnswer)
{
    const TimeMarks marks = following(192, 200);  // 10 s at the line rate
    struct Case {
        std::uint64_t from, to, most;
        std::uint64_t spans, first;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, 1, 0},     {3839, 3841, 0, 2, 0}, {3840, 3841, 0, 1, 3840},
        {0, 38400, 5, 5, 0}, {0, 38400, 3, 3, 0},   {40000, 50000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<ArrivalSpan> spans = marks.between(c.from, c.to, c.most);
        EXPECT_EQ(spans.size(), c.spans) << c.from << ".." << c.to;
        if (!spans.empty()) {
            EXPECT_EQ(spans[0].first, c.first) << c.from << ".." << c.to;
            std::uint64_t covered = 0;
            for (const ArrivalSpan& span : spans) {
                covered += span.count;
            }
            EXPECT_GE(covered, c.to - c.from) << c.from << ".." << c.to;
        }
    }
}

TEST(TimeMarks, AClockSetBackOrAHugeLookStaysInItsMarks)
{
    TimeMarks marks(kStart);
    marks.add(0, 200'000, kStart + milliseconds(10));  // more readings than one mark counts
    marks.add(200'000, 200'010, kStart - milliseconds(5000));
    const std::vector<ArrivalSpan> all = marks.between(0, 200'010, 0);
    std::uint64_t covered = 0;
    for (const ArrivalSpan& span : all) {
        EXPECT_EQ(span.first, covered);
        EXPECT_GE(span.lastSeenMs, span.firstSeenMs);
        covered += span.count;
    }
    EXPECT_EQ(covered, 200'010U);
    marks.clear();
    EXPECT_EQ(marks.size(), 0U);
}

}  // namespace

}  // namespace log_view

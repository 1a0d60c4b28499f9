/*
 * Checks the arithmetic behind the axes: choosing a round step, listing its multiples inside a
 * range, and widening a data range to whole steps. The last test chains all three with the label
 * formatting and reads its cases from a text table.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "log_plot/axis_ticks.h"
#include "log_reading/number_format.h"

namespace log_plot {
namespace {

TEST(NiceStep, IsTheSmallestOneTwoOrFiveStepThatFits)
{
    struct Case {
        std::int64_t span;
        int mostIntervals;
        std::int64_t step;
    };
    // A span of 17 in 8 intervals needs 5, since steps of 2 would take 8.5 intervals; 41 needs 10,
    // since steps of 5 would take 8.2. A span of 0 still gets a step of 1.
    const std::vector<Case> cases = {
        {0, 8, 1},
        {1, 8, 1},
        {8, 8, 1},
        {9, 8, 2},
        {16, 8, 2},
        {17, 8, 5},
        {41, 8, 10},
        {255, 6, 50},
        {999'999, 8, 200'000},
        {1'638'300, 8, 500'000},
        {1'600'001, 8, 500'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(niceStep(c.span, c.mostIntervals), c.step) << "span " << c.span << " in " << c.mostIntervals;
    }
}

TEST(TicksBetween, AreTheStepMultiplesInsideTheRangeEndsIncluded)
{
    EXPECT_EQ(ticksBetween(1, 5, 1), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ticksBetween(1, 1'000'000, 200'000),
              (std::vector<std::int64_t>{200'000, 400'000, 600'000, 800'000, 1'000'000}));
    // Multiples count from zero, not from the low end, which would give -7, -2, 3.
    EXPECT_EQ(ticksBetween(-7, 7, 5), (std::vector<std::int64_t>{-5, 0, 5}));
    EXPECT_EQ(ticksBetween(1, 1, 1), (std::vector<std::int64_t>{1}));
}

TEST(NiceRange, WidensToWholeStepsAroundTheData)
{
    struct Case {
        std::int64_t low, high;
        AxisRange range;
    };
    // For -130..40 the span of 170 takes a step of 50. The low end must round down to -150;
    // rounding towards zero would give -100 and cut data off.
    const std::vector<Case> cases = {
        {1907, 2538, {1900, 2600, 100}},
        {2000, 2500, {2000, 2500, 100}},
        {-130, 40, {-150, 50, 50}},
        {0, 1'638'300, {0, 2'000'000, 500'000}},
    };
    for (const Case& c : cases) {
        const AxisRange range = niceRange(c.low, c.high, 8);
        EXPECT_EQ(range.low, c.range.low) << c.low << ".." << c.high;
        EXPECT_EQ(range.high, c.range.high) << c.low << ".." << c.high;
        EXPECT_EQ(range.step, c.range.step) << c.low << ".." << c.high;
    }
}

// The table that log-view's page is held to as well: both draw the same labels.
TEST(TemperatureAxis, EveryLabelIsItsGridLinesValue)
{
    std::ifstream table(TEMPERATURE_AXIS_CASES);
    ASSERT_TRUE(table) << TEMPERATURE_AXIS_CASES;
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::int64_t low = 0;
        std::int64_t high = 0;
        int mostIntervals = 0;
        std::string bar;
        // `bar` takes up the separator word, so that what remains on the line is labels only.
        fields >> low >> high >> mostIntervals >> bar;
        std::vector<std::string> expected;
        for (std::string label; fields >> label;) {
            expected.push_back(label);
        }
        const AxisRange range = niceRange(low, high, mostIntervals);
        std::vector<std::string> labels;
        for (const std::int64_t tick : ticksBetween(range.low, range.high, range.step)) {
            // The decimals come from the step, so all labels of one axis have the same number of
            // them.
            labels.push_back(log_reading::formatHundredths(tick, labelDecimals(range.step)));
        }
        EXPECT_EQ(labels, expected) << line;
        ++cases;
    }
    // Without this, a table holding only comments would pass.
    EXPECT_GT(cases, 0) << "no case read from " << TEMPERATURE_AXIS_CASES;
}

}  // namespace
}  // namespace log_plot

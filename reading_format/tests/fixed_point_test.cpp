// The tools' one fixed-point printer: the log's temperatures, the scrape's
// seconds, the chart's positions.
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

#include "reading_format/fixed_point.h"

namespace {

// Runs the fixed-point printer over a table of unit counts, decimals and expected texts, one test
// per row. Both entry points get the same row: one appends to a string that already holds text,
// the other returns a new string. The printed form of a row also serves to name it in the test
// output.
struct FixedPointCase {
    std::int64_t units;
    int decimals;
    const char* text;
};

// Shown in the test's name: "2350 at 2 -> 23.50".
void PrintTo(const FixedPointCase& c, std::ostream* out)
{
    *out << c.units << " at " << c.decimals << " -> " << c.text;
}

class FixedPoint : public testing::TestWithParam<FixedPointCase> {};

TEST_P(FixedPoint, SpellsTheUnitsWithExactlyThatManyDecimals)
{
    const FixedPointCase& c = GetParam();
    std::string out = "t=";
    reading_format::appendFixedPoint(out, c.units, c.decimals);
    EXPECT_EQ(out, std::string("t=") + c.text);
    EXPECT_EQ(reading_format::fixedPoint(c.units, c.decimals), c.text);
}

// In the -5 row the whole part is 5 / 100 = 0, so the minus cannot come from it and is written
// separately.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FixedPoint,
    testing::Values(FixedPointCase{2350, 2, "23.50"}, FixedPointCase{0, 2, "0.00"}, FixedPointCase{5, 2, "0.05"},
                    FixedPointCase{-5, 2, "-0.05"}, FixedPointCase{1638300, 2, "16383.00"}, FixedPointCase{7, 1, "0.7"},
                    FixedPointCase{-1234, 1, "-123.4"}, FixedPointCase{23, 0, "23"}, FixedPointCase{0, 0, "0"},
                    FixedPointCase{1766534400123, 3, "1766534400.123"}, FixedPointCase{5, 3, "0.005"},
                    // The most negative number has a magnitude too.
                    FixedPointCase{std::numeric_limits<std::int64_t>::min(), 2, "-92233720368547758.08"},
                    FixedPointCase{std::numeric_limits<std::int64_t>::max(), 0, "9223372036854775807"}));

}  // namespace

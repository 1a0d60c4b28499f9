/*
 * Checks that keepColumnExtremes thins a series to the lowest and highest reading of each column,
 * without inventing or reordering points. Short series are compared point by point, through
 * asPairs, and a long random one is held to the general rules.
 */
#include <gtest/gtest.h>
#include <random>

#include "log_plot/column_summary.h"

namespace log_plot {
namespace {

std::vector<std::pair<std::uint64_t, std::int32_t>> asPairs(const std::vector<SeriesPoint>& points)
{
    std::vector<std::pair<std::uint64_t, std::int32_t>> pairs;
    pairs.reserve(points.size());
    for (const SeriesPoint& point : points) {
        pairs.emplace_back(point.index, point.value);
    }
    return pairs;
}

TEST(ColumnSummary, KeepsEveryPointWhenTheyFit)
{
    EXPECT_EQ(asPairs(keepColumnExtremes({5, 1, 9}, 3)),
              (std::vector<std::pair<std::uint64_t, std::int32_t>>{{0, 5}, {1, 1}, {2, 9}}));
    EXPECT_TRUE(keepColumnExtremes({}, 3).empty());
}

TEST(ColumnSummary, KeepsEachColumnsLowAndHighInTheOrderTheyCame)
{
    using Kept = std::vector<std::pair<std::uint64_t, std::int32_t>>;
    // The low, 1, comes before the high, 9, here; in the next check the high comes first, and the
    // kept points follow suit.
    EXPECT_EQ(asPairs(keepColumnExtremes({5, 1, 9, 3}, 1)), (Kept{{1, 1}, {2, 9}}));
    EXPECT_EQ(asPairs(keepColumnExtremes({5, 9, 1, 3}, 1)), (Kept{{1, 9}, {2, 1}}));
    // Two columns of three equal readings: low and high coincide, so each column gives one point,
    // its first reading.
    EXPECT_EQ(asPairs(keepColumnExtremes({4, 4, 4, 7, 7, 7}, 2)), (Kept{{0, 4}, {3, 7}}));
}

TEST(ColumnSummary, AnyLongSeriesShrinksToTwoPointsPerColumnAndKeepsItsExtremes)
{
    constexpr std::uint64_t kColumns = 800;
    // The fixed seed makes each run repeat the same series.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> reading(1000, 3000);
    // Not a multiple of 800, so the columns cannot all hold the same number of readings.
    std::vector<std::int32_t> series(1'000'003);
    for (std::int32_t& value : series) {
        value = reading(random);
    }
    // Both lie outside the random range of 1000 to 3000, so each is sure to be the extreme of its
    // column.
    series[123'456] = 0;
    series[654'321] = 5000;

    const std::vector<SeriesPoint> kept = keepColumnExtremes(series, kColumns);
    EXPECT_LE(kept.size(), 2 * kColumns);
    for (std::size_t i = 1; i < kept.size(); ++i) {
        // Strictly less, so a point kept twice fails too.
        ASSERT_LT(kept[i - 1].index, kept[i].index) << "points stay in reading order";
    }
    for (const SeriesPoint& point : kept) {
        ASSERT_EQ(point.value, series[point.index]) << "only real readings are drawn";
    }
    const auto hasPoint = [&](std::uint64_t index) {
        return std::any_of(kept.begin(), kept.end(), [&](const SeriesPoint& point) { return point.index == index; });
    };
    EXPECT_TRUE(hasPoint(123'456));
    EXPECT_TRUE(hasPoint(654'321));
}

}  // namespace
}  // namespace log_plot

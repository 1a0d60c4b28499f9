#include "column_summary.h"

#include <algorithm>

namespace log_plot {

namespace {

std::vector<SeriesPoint> all_points(const std::vector<std::int32_t>& series)
{
    std::vector<SeriesPoint> points;
    points.reserve(series.size());
    for (std::uint64_t i = 0; i < series.size(); ++i) {
        points.push_back({i, series[i]});
    }
    return points;
}

void append_extremes(const std::vector<std::int32_t>& series, std::uint64_t begin, std::uint64_t end,
                     std::vector<SeriesPoint>& points)
{
    const auto first = series.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = series.begin() + static_cast<std::ptrdiff_t>(end);
    // The first lowest and the first highest, so a flat column is one point.
    const auto lowest = std::min_element(first, last);
    const auto highest = std::max_element(first, last);
    const auto lowest_index = static_cast<std::uint64_t>(lowest - series.begin());
    const auto highest_index = static_cast<std::uint64_t>(highest - series.begin());
    if (lowest_index == highest_index) {
        points.push_back({lowest_index, *lowest});
        return;
    }
    const SeriesPoint low_point{lowest_index, *lowest};
    const SeriesPoint high_point{highest_index, *highest};
    const bool low_comes_first = lowest_index < highest_index;
    points.push_back(low_comes_first ? low_point : high_point);
    points.push_back(low_comes_first ? high_point : low_point);
}

}  // namespace

std::vector<SeriesPoint> keep_column_extremes(const std::vector<std::int32_t>& series, std::uint64_t columns)
{
    const std::uint64_t count = series.size();
    if (count <= columns) {
        return all_points(series);
    }
    std::vector<SeriesPoint> points;
    points.reserve(2 * columns);
    for (std::uint64_t column = 0; column < columns; ++column) {
        append_extremes(series, column * count / columns, (column + 1) * count / columns, points);
    }
    return points;
}

}  // namespace log_plot

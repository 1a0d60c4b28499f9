/*
 * Thins a series to what a chart of a given width can show: the lowest and highest reading of each
 * pixel column, in reading order. keepColumnExtremes cuts the series into ranges, appendExtremes
 * searches one range, and appendColumnPoints puts the two finds in order. A series with no more
 * readings than columns is returned whole.
 */
#include "log_plot/column_summary.h"

#include <algorithm>

namespace log_plot {

namespace {

std::vector<SeriesPoint> allPoints(const std::vector<std::int32_t>& series)
{
    std::vector<SeriesPoint> points;
    points.reserve(series.size());
    for (std::uint64_t i = 0; i < series.size(); ++i) {
        points.push_back({i, series[i]});
    }
    return points;
}

void appendExtremes(const std::vector<std::int32_t>& series, std::uint64_t begin, std::uint64_t end,
                    std::vector<SeriesPoint>& points)
{
    const auto first = series.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = series.begin() + static_cast<std::ptrdiff_t>(end);
    // The first lowest and the first highest, so a flat column is one point.
    const auto lowest = std::min_element(first, last);
    const auto highest = std::max_element(first, last);
    appendColumnPoints({static_cast<std::uint64_t>(lowest - series.begin()), *lowest},
                       {static_cast<std::uint64_t>(highest - series.begin()), *highest}, points);
}

}  // namespace

void appendColumnPoints(SeriesPoint lowest, SeriesPoint highest, std::vector<SeriesPoint>& points)
{
    if (lowest.index == highest.index) {
        points.push_back(lowest);
        return;
    }
    const bool lowComesFirst = lowest.index < highest.index;
    points.push_back(lowComesFirst ? lowest : highest);
    points.push_back(lowComesFirst ? highest : lowest);
}

std::vector<SeriesPoint> keepColumnExtremes(const std::vector<std::int32_t>& series, std::uint64_t columns)
{
    const std::uint64_t count = series.size();
    // Past this check there are more readings than columns, so no range below is empty and
    // min_element always has a reading to point at.
    if (count <= columns) {
        return allPoints(series);
    }
    std::vector<SeriesPoint> points;
    points.reserve(2 * columns);
    for (std::uint64_t column = 0; column < columns; ++column) {
        // Multiplying before dividing makes each column begin where the last ended: 10 readings in
        // 4 columns give [0,2), [2,5), [5,7) and [7,10).
        appendExtremes(series, column * count / columns, (column + 1) * count / columns, points);
    }
    return points;
}

}  // namespace log_plot

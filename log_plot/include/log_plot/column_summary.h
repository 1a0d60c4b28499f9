#pragma once

#include <cstdint>
#include <vector>

namespace log_plot {

struct SeriesPoint {
    std::uint64_t index;  // position in the series, 0 for the first reading
    std::int32_t value;
};

// The points worth drawing when the series is `columns` pixels wide: all of
// them when they fit; otherwise, for each column, its lowest and its highest
// point in the order they occurred, so a one-reading spike still shows and a
// million readings draw as cheaply as a thousand.
std::vector<SeriesPoint> keepColumnExtremes(const std::vector<std::int32_t>& series, std::uint64_t columns);

// A column's points as a chart draws them, after those of the columns before
// it: its first lowest and first highest point in the order they occurred,
// or the one point of a flat column (both the same).
void appendColumnPoints(SeriesPoint lowest, SeriesPoint highest, std::vector<SeriesPoint>& points);

}  // namespace log_plot

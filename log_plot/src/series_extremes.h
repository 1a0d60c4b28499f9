#pragma once

#include <cstdint>
#include <vector>

#include "log_plot/column_summary.h"

namespace log_plot {

// The first lowest and the first highest point of a run of a series, as
// keepColumnExtremes picks them: two runs folded in order give those of the
// run they make together.
struct Extremes {
    SeriesPoint lowest{0, 0};
    SeriesPoint highest{0, 0};
    bool empty = true;

    void add(std::uint64_t index, std::int32_t value)
    {
        if (empty) {
            lowest = highest = {index, value};
            empty = false;
            return;
        }
        // Strictly, so that of equal points the first stays.
        if (value < lowest.value) {
            lowest = {index, value};
        }
        if (value > highest.value) {
            highest = {index, value};
        }
    }

    // `later` holds points that all come after these.
    void fold(const Extremes& later)
    {
        if (later.empty) {
            return;
        }
        if (empty) {
            *this = later;
            return;
        }
        if (later.lowest.value < lowest.value) {
            lowest = later.lowest;
        }
        if (later.highest.value > highest.value) {
            highest = later.highest;
        }
    }

    // The column's points as a chart draws them: one for a flat column,
    // otherwise both in the order they occurred.
    void appendTo(std::vector<SeriesPoint>& points) const
    {
        if (lowest.index == highest.index) {
            points.push_back(lowest);
            return;
        }
        const bool lowComesFirst = lowest.index < highest.index;
        points.push_back(lowComesFirst ? lowest : highest);
        points.push_back(lowComesFirst ? highest : lowest);
    }
};

}  // namespace log_plot

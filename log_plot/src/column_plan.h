// Each pixel column of a series from the blocks that lie whole inside it and
// the parts of blocks at its ends, which are read again: exactly the first
// lowest and highest point of its readings, as keepColumnExtremes finds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "joined_log.h"
#include "series_extremes.h"

namespace log_plot {

enum class Series {
    Temperature,
    Value
};

// The readings [begin, end) of a series, to be read again.
struct Reread {
    Series series;
    std::uint64_t begin;
    std::uint64_t end;
    Extremes found;
};

constexpr std::size_t kNoReread = ~std::size_t{0};

// A column: the part of a block before it, the blocks whole inside it, the
// part of one after it.
struct ColumnParts {
    std::size_t head = kNoReread;
    Extremes middle;
    std::size_t tail = kNoReread;
};

struct ColumnPlan {
    std::vector<ColumnParts> temperatures;
    std::vector<ColumnParts> values;
    std::vector<Reread> rereads;  // each with its `found` to fill in
};

// The plan for the log's series drawn `columns` wide.
ColumnPlan planColumns(const WholeLog& whole, std::uint64_t columns);

// The points of each series, once every reread is read: into the summary.
void takePoints(const ColumnPlan& plan, LogSummary& summary);

}  // namespace log_plot

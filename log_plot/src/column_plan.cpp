/*
 * Divides each series into pixel columns and settles which blocks' stored extremes serve a column
 * whole and which stretches must be read again. planColumns puts the rereads of both series in one
 * list, and columns refer to them by index, which stays valid as the list grows. The `found` of
 * each reread has to be filled in before takePoints, which folds it with the whole blocks into the
 * summary's points.
 */
#include "column_plan.h"

#include <algorithm>

namespace log_plot {

namespace {

// Which blocks make each column of a series `count` points long drawn
// `columns` wide, and which parts of blocks must be read again.
std::vector<ColumnParts> planSeries(Series series, const std::vector<Block>& blocks, std::uint64_t count,
                                    std::uint64_t columns, std::vector<Reread>& rereads)
{
    // Fewer points than columns: a column a point, which keeps them all.
    const std::uint64_t used = std::min(count, columns);
    std::vector<ColumnParts> plan(used);
    std::size_t first = 0;
    for (std::uint64_t column = 0; column < used; ++column) {
        // Integer bounds leave no gap or overlap: 10 readings in 4 columns give 0-2, 2-5, 5-7 and
        // 7-10, ends excluded. An empty series has no columns, so nothing is divided by zero.
        const std::uint64_t begin = column * count / used;
        const std::uint64_t end = (column + 1) * count / used;
        // Only blocks that end before this column are passed; one that straddles the boundary is
        // looked at again. The blocks must be in order and reach `count`.
        while (blocks[first].end <= begin) {
            ++first;
        }
        ColumnParts& parts = plan[column];
        for (std::size_t b = first; b < blocks.size() && blocks[b].start < end; ++b) {
            const Block& block = blocks[b];
            if (block.start >= begin && block.end <= end) {
                parts.middle.fold(block.extremes);
                continue;
            }
            const std::size_t reread = rereads.size();
            // With blocks 0-4 and 4-8, column 2-5 rereads 2-4 as its head and 4-5 as its tail. A
            // block that covers the column on both sides gives a single reread, kept as the head.
            rereads.push_back({series, std::max(begin, block.start), std::min(end, block.end), {}});
            (block.start < begin ? parts.head : parts.tail) = reread;
        }
    }
    return plan;
}

std::vector<SeriesPoint> columnPoints(const std::vector<ColumnParts>& plan, const std::vector<Reread>& rereads)
{
    std::vector<SeriesPoint> points;
    points.reserve(2 * plan.size());
    for (const ColumnParts& parts : plan) {
        Extremes column;
        if (parts.head != kNoReread) {
            column.fold(rereads[parts.head].found);
        }
        // Head, middle and tail are folded in the order they occur in the series.
        column.fold(parts.middle);
        if (parts.tail != kNoReread) {
            column.fold(rereads[parts.tail].found);
        }
        if (!column.empty) {
            column.appendTo(points);
        }
    }
    return points;
}

}  // namespace

ColumnPlan planColumns(const WholeLog& whole, std::uint64_t columns)
{
    ColumnPlan plan;
    const std::uint64_t count = whole.summary.readingCount;
    plan.temperatures = planSeries(Series::Temperature, whole.temperatureBlocks, count, columns, plan.rereads);
    plan.values = planSeries(Series::Value, whole.valueBlocks, count, columns, plan.rereads);
    return plan;
}

void takePoints(const ColumnPlan& plan, LogSummary& summary)
{
    summary.temperaturePoints = columnPoints(plan.temperatures, plan.rereads);
    summary.valuePoints = columnPoints(plan.values, plan.rereads);
}

}  // namespace log_plot

// A log's pieces, read each on its own, put together as the whole log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "log_plot/log_summary.h"
#include "piece_summary.h"
#include "reading_index/block_index.h"
#include "reading_index/column_extremes.h"
#include "reading_index/column_plan.h"

namespace log_plot {

// The readings of the log's last block, held whole (PieceSummary::lastBlock):
// a column's part of it is taken from here, never read back.
class HeldBlock : public reading_index::HeldReadings {
public:
    HeldBlock(std::uint64_t from, std::vector<reading_index::PackedReading> readings)
        : from_(from), readings_(std::move(readings))
    {
    }
    std::uint64_t from() const override { return from_; }
    reading_index::Extremes extremes(std::uint64_t begin, std::uint64_t end) const override;

private:
    std::uint64_t from_;
    std::vector<reading_index::PackedReading> readings_;
};

struct WholeLog {
    // The pieces' indexes, in order; `pieces` points into them, each with
    // its first reading's number in the whole log. Indexes of no readings
    // are left out.
    std::vector<reading_index::BlockIndex> indexes;
    std::vector<reading_index::IndexPiece> pieces;
    std::unique_ptr<HeldBlock> held;  // none when the last block is read back like any other
    // All but the points, which the indexes and a few blocks read again give.
    LogSummary summary;
};

// The pieces put together in order (their indexes move into the whole
// log's): the first line that is no reading where one should be is the
// log's error, thrown as readLog would throw it for the log called `name`.
WholeLog joinPieces(const std::string& name, std::vector<PieceSummary>& pieces);

// The points of each series drawn `columns` wide, into the summary: for
// each column its first lowest and highest reading (one, where they are the
// same), from the indexes and the blocks `readBack` reads again.
void takePoints(WholeLog& whole, std::uint64_t columns, const reading_index::BlockReader& readBack);

}  // namespace log_plot

// A log's pieces, read each on its own, put together as the whole log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log_plot/log_summary.h"
#include "piece_summary.h"
#include "series_extremes.h"

namespace log_plot {

// A block of a series, numbered in the whole log.
struct Block {
    std::uint64_t start;
    std::uint64_t end;
    Extremes extremes;
};

struct WholeLog {
    std::vector<Block> temperatureBlocks;
    std::vector<Block> valueBlocks;
    std::vector<Checkpoint> checkpoints;
    // All but the points, which the blocks and a few readings read again give.
    LogSummary summary;
};

// The pieces put together in order (their blocks are let go): the first
// line that is no reading where one should be is the log's error, thrown as
// readLog would throw it for the log called `name`.
WholeLog joinPieces(const std::string& name, std::vector<PieceSummary>& pieces);

}  // namespace log_plot

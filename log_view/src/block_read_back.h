// Blocks of readings read back from the log at full resolution: where each
// block starts in the log is kept, and a block is its bytes from there to
// the next block's start, read and parsed again.
//
// Everything here only reads: the answer's worker threads call it at once,
// each with blocks of its own, on one log opened for the answer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "log_view/chunked_vector.h"
#include "log_view/reading_source.h"
#include "packed_reading.h"

namespace log_view {

// The blocks one answer reads back from the log, by block number.
class BlockCache {
public:
    BlockCache() = default;
    BlockCache(std::vector<std::uint64_t> blocks, std::vector<std::vector<PackedReading>> readings);
    // The block's readings, or null when it was not read back.
    const std::vector<PackedReading>* find(std::uint64_t block) const;

private:
    std::vector<std::uint64_t> blocks_;  // sorted
    std::vector<std::vector<PackedReading>> readings_;
};

class BlockReadBack {
public:
    // `blockStarts`: where in the log each block's first reading starts,
    // one more than there are whole blocks to read (the last one's end).
    BlockReadBack(const ReadingSource& source, const ChunkedVector<std::uint64_t>& blockStarts,
                  std::uint64_t blockReadings)
        : source_(source), blockStarts_(blockStarts), blockReadings_(blockReadings)
    {
    }

    // Throws ReadingsUnavailable when the log is gone or no longer the one read.
    std::unique_ptr<LogBytesReader> openLog() const;
    // False when one of them could not be read back.
    bool readBlocks(const LogBytesReader* log, std::vector<std::uint64_t> blocks, BlockCache& cache) const;
    // The block's readings, or none when it cannot be read back whole.
    std::vector<PackedReading> readBlock(const LogBytesReader& log, std::uint64_t block) const;

private:
    const ReadingSource& source_;
    const ChunkedVector<std::uint64_t>& blockStarts_;
    std::uint64_t blockReadings_;
};

}  // namespace log_view

// Blocks of readings read back from the log at full resolution: where each
// block starts in the log is kept, and a block is its bytes from there to
// the next block's start, read and parsed again. Only as much of a block is
// read as the readings an answer needs of it take, as near as their bytes
// can be told without reading it: a log not in the page cache is read from
// the disk a page at a time, and a zoom needs little of most blocks it reads.
//
// Everything here only reads: the answer's worker threads call it at once,
// each with blocks of its own, on one log opened for the answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "log_view/chunked_vector.h"
#include "log_view/reading_source.h"
#include "log_view/reading_store.h"
#include "packed_reading.h"

namespace log_view {

// The readings read back of one block: a run of them, from one offset in it.
class BlockReadings {
public:
    BlockReadings() = default;
    BlockReadings(std::uint64_t first, std::vector<PackedReading> readings)
        : first_(first), readings_(std::move(readings))
    {
    }
    // The reading at `offset` in the block, one of those read back.
    PackedReading operator[](std::uint64_t offset) const { return readings_[offset - first_]; }

private:
    std::uint64_t first_ = 0;
    std::vector<PackedReading> readings_;
};

// The blocks one answer reads back from the log, by block number.
class BlockCache {
public:
    BlockCache() = default;
    BlockCache(std::vector<std::uint64_t> blocks, std::vector<BlockReadings> readings);
    // The block's readings, or null when it was not read back.
    const BlockReadings* find(std::uint64_t block) const;

private:
    std::vector<std::uint64_t> blocks_;  // sorted
    std::vector<BlockReadings> readings_;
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
    // The readings of `parts`, each inside one block, read back: of each
    // block at least those from the first reading its parts need to the
    // last. False when one of them could not be read back.
    bool readBlocks(const LogBytesReader* log, std::vector<BlockPart> parts, BlockCache& cache) const;

private:
    // Readings [first, end) of a block, by their offsets in it.
    struct Needed {
        std::uint64_t block;
        std::uint64_t first;
        std::uint64_t end;
    };
    // Bytes [from, to) of the log.
    struct ByteRange {
        std::uint64_t from;
        std::uint64_t to;
    };

    static std::vector<Needed> neededOf(std::vector<BlockPart> parts, std::uint64_t blockReadings);
    ByteRange bytesToRead(const Needed& needed) const;
    bool readNeeded(const LogBytesReader& log, const Needed& needed, BlockReadings& out) const;
    // From bytes that end where the block does, begun anywhere inside it.
    bool takeBlockEnd(std::string_view bytes, const Needed& needed, BlockReadings& out) const;
    // From bytes that start where the block does, ended anywhere inside it.
    bool takeBlockStart(std::string_view bytes, const Needed& needed, BlockReadings& out) const;
    bool takeWholeBlock(std::string_view bytes, const Needed& needed, BlockReadings& out) const;
    static void keepNeeded(std::vector<PackedReading> readings, std::uint64_t first, const Needed& needed,
                           BlockReadings& out);

    const ReadingSource& source_;
    const ChunkedVector<std::uint64_t>& blockStarts_;
    std::uint64_t blockReadings_;
};

}  // namespace log_view

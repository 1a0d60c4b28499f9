// Blocks of readings read back from the log at full resolution: where each
// block starts in the log is kept in its index, and a block is its bytes
// from there to the next block's start, read and parsed again. Of a block,
// only as much is read as the readings an answer needs of it take, as near
// as their bytes can be told without reading it: a log out of the page cache
// comes from the disk a page at a time, and a zoom needs little of most of
// the blocks it reads (a column's first part, from inside a block to its end).
//
// Everything here only reads: an answer's threads call it at once, each
// with blocks of its own, on one log opened for the answer, over indexes
// that no thread changes meanwhile (copies, block_index.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "reading_index/block_index.h"
#include "reading_index/log_bytes.h"
#include "reading_index/packed_reading.h"

namespace reading_index {

// Block `block` of the index `piece` of a list of IndexPiece.
struct BlockRef {
    std::size_t piece;
    std::uint64_t block;

    bool operator<(const BlockRef& other) const
    {
        return piece != other.piece ? piece < other.piece : block < other.block;
    }
    bool operator==(const BlockRef& other) const { return piece == other.piece && block == other.block; }
};

// Readings [begin, end) of block `block`, whose first reading is
// `blockFirst`, all in the whole log's numbering: what an answer needs of it.
struct BlockPart {
    BlockRef block;
    std::uint64_t blockFirst;
    std::uint64_t begin;
    std::uint64_t end;
};

// The readings read back of one block: a run of them, from one in it on.
class BlockReadings {
public:
    BlockReadings() = default;
    // `readings` are the block's from its reading `first` (counted from 0) on.
    BlockReadings(std::uint64_t first, std::vector<PackedReading> readings)
        : first_(first), readings_(std::move(readings))
    {
    }
    // The block's reading `offset` (counted from 0), one of those read back.
    PackedReading operator[](std::uint64_t offset) const
    {
        return readings_[static_cast<std::size_t>(offset - first_)];
    }

private:
    std::uint64_t first_ = 0;
    std::vector<PackedReading> readings_;
};

// The blocks one answer reads back from the log.
class BlockCache {
public:
    BlockCache() = default;
    BlockCache(std::vector<BlockRef> blocks, std::vector<BlockReadings> readings);
    // The block's readings, or null when it was not read back.
    const BlockReadings* find(const BlockRef& block) const;

private:
    std::vector<BlockRef> blocks_;  // sorted
    std::vector<BlockReadings> readings_;
};

// Reads `parts` (of readable blocks, block_index.h) of `pieces` back from
// `log`, in any order, each block once, at least from the first reading its
// parts need to the last; throws ReadingsUnavailable when one of them is no
// longer there as it was.
BlockCache readBlocks(const LogBytesReader& log, const std::vector<IndexPiece>& pieces, std::vector<BlockPart> parts);

// The readings of block `block` of `index`, or none when it cannot be read
// back whole.
std::vector<PackedReading> readBlock(const LogBytesReader& log, const BlockIndex& index, std::uint64_t block);

}  // namespace reading_index

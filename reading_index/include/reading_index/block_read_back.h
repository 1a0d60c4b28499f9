// Blocks of readings read back from the log at full resolution: where each
// block starts in the log is kept in its index, and a block is its bytes
// from there to the next block's start, read and parsed again.
//
// Everything here only reads: an answer's threads call it at once, each
// with blocks of its own, on one log opened for the answer, over indexes
// that no thread changes meanwhile (copies, block_index.h).
#pragma once

#include <cstddef>
#include <cstdint>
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

// The blocks one answer reads back from the log.
class BlockCache {
public:
    BlockCache() = default;
    BlockCache(std::vector<BlockRef> blocks, std::vector<std::vector<PackedReading>> readings);
    // The block's readings, or null when it was not read back.
    const std::vector<PackedReading>* find(const BlockRef& block) const;

private:
    std::vector<BlockRef> blocks_;  // sorted
    std::vector<std::vector<PackedReading>> readings_;
};

// Reads `blocks` (readable ones, block_index.h) of `pieces` back from `log`,
// in any order, each once; throws ReadingsUnavailable when one of them is no
// longer there as it was.
BlockCache readBlocks(const LogBytesReader& log, const std::vector<IndexPiece>& pieces, std::vector<BlockRef> blocks);

// The readings of block `block` of `index`, or none when it cannot be read
// back whole.
std::vector<PackedReading> readBlock(const LogBytesReader& log, const BlockIndex& index, std::uint64_t block);

}  // namespace reading_index

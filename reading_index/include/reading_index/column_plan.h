// One column's extremes, planned over the indexes of a log: whole blocks at
// the largest level that fits, and the parts of blocks at the column's two
// edges, which are read back from the log only when they can hold one of
// its extremes. Exactly the readings a plain walk of the column finds: the
// first lowest and highest temperature and value.
//
// A plan is made, read back and finished on one thread; many plans over the
// same indexes may be on many threads at once (the indexes only read).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reading_index/block_index.h"
#include "reading_index/block_read_back.h"
#include "reading_index/extremes.h"

namespace reading_index {

// Readings their keeper holds whole, outside the indexes: every one from
// from() to the last piece's end, in the whole log's numbering. A plan takes
// these from it, never from the indexes or the log; the readings that no
// index can read back yet (the open block, a last block whose end is not
// known) must be among them.
class HeldReadings {
public:
    virtual ~HeldReadings() = default;
    virtual std::uint64_t from() const = 0;
    // The extremes of readings [begin, end), from() <= begin < end.
    virtual Extremes extremes(std::uint64_t begin, std::uint64_t end) const = 0;
};

class ColumnPlan {
public:
    // Column [begin, end) of the whole log, begin < end <= the last piece's
    // end; `held` may be null when every reading is in a readable block.
    ColumnPlan(const std::vector<IndexPiece>& pieces, std::uint64_t begin, std::uint64_t end, const HeldReadings* held);

    // The blocks this column reads back, added to `blocks`.
    void addBlocksToRead(std::vector<BlockRef>& blocks) const;
    // With those blocks read back (and maybe others): the column's
    // extremes are whole.
    void finish(const BlockCache& cache);
    const Extremes& extremes() const { return found_; }

private:
    // Readings [begin, end) of block `block.block` of a piece whose first
    // reading is `first`, in the whole log's numbering.
    struct BlockPart {
        BlockRef block;
        std::uint64_t blockFirst;
        std::uint64_t begin;
        std::uint64_t end;
    };
    // At most the column's first block and its last are cut.
    static constexpr std::size_t kMostParts = 2;

    void planWholeBlocks(const std::vector<IndexPiece>& pieces, std::size_t piece, std::uint64_t begin,
                         std::uint64_t end);
    void planParts(const std::vector<IndexPiece>& pieces);

    Extremes found_;
    std::array<BlockPart, kMostParts> edges_{};  // cut blocks, before planParts
    std::size_t edgeCount_ = 0;
    std::array<BlockPart, kMostParts> parts_{};  // those read back
    std::size_t partCount_ = 0;
};

}  // namespace reading_index

#include "reading_index/column_plan.h"

#include <algorithm>
#include <stdexcept>

namespace reading_index {

namespace {

// The piece that holds reading `index` of the whole log.
std::size_t pieceOf(const std::vector<IndexPiece>& pieces, std::uint64_t index)
{
    const auto after = std::upper_bound(pieces.begin(), pieces.end(), index,
                                        [](std::uint64_t at, const IndexPiece& piece) { return at < piece.first; });
    return static_cast<std::size_t>(after - pieces.begin()) - 1;
}

}  // namespace

ColumnPlan::ColumnPlan(const std::vector<IndexPiece>& pieces, std::uint64_t begin, std::uint64_t end,
                       const HeldReadings* held)
{
    const std::uint64_t indexedEnd = held ? std::clamp(held->from(), begin, end) : end;
    for (std::size_t piece = pieceOf(pieces, begin); begin < indexedEnd; ++piece) {
        const IndexPiece& at = pieces[piece];
        const std::uint64_t stop = std::min(indexedEnd, at.first + at.index->size());
        planWholeBlocks(pieces, piece, begin - at.first, stop - at.first);
        begin = stop;
    }
    if (indexedEnd < end) {
        found_.offer(held->extremes(indexedEnd, end));
    }
    planParts(pieces);
}

// What the index says of [begin, end) of piece `piece` (counted from its
// first reading): whole blocks, at the largest level that fits; the parts of
// blocks it only partly covers are left for planParts.
void ColumnPlan::planWholeBlocks(const std::vector<IndexPiece>& pieces, std::size_t piece, std::uint64_t begin,
                                 std::uint64_t end)
{
    const BlockIndex& index = *pieces[piece].index;
    const std::uint64_t first = pieces[piece].first;
    const std::uint64_t blockReadings = index.blockReadings();
    std::uint64_t at = begin;
    while (at < end) {
        const std::uint64_t block = at / blockReadings;
        const std::uint64_t blockFirst = block * blockReadings;
        const bool wholeInRange =
            at == blockFirst && block < index.blocks() && blockFirst + index.blockSize(block) <= end;
        if (!wholeInRange) {
            // Only the column's first block and its last are so.
            const std::uint64_t stop = std::min(end, blockFirst + blockReadings);
            if (edgeCount_ == kMostParts) {
                throw std::logic_error("a column cut in more than two blocks: its pieces are not side by side");
            }
            edges_[edgeCount_++] = {{piece, block}, first + blockFirst, first + at, first + stop};
            at = stop;
            continue;
        }
        // Whole blocks: the largest unit that starts here and ends in the range.
        int level = index.upperLevels();
        while (level > 0 && (at % index.levelReadings(level) != 0 || at + index.levelReadings(level) > end)) {
            --level;
        }
        if (level == 0) {
            found_.offer(first + at, index.block(block));
            at += index.blockSize(block);
        } else {
            found_.offer(first + at, index.unit(level, at / index.levelReadings(level)));
            at += index.levelReadings(level);
        }
    }
}

// A part of a block is read back only when it could hold one of the
// column's extremes: for each kind, the block's own extreme either lies in
// the part (then it is the part's too) or bounds every reading of the part,
// which then cannot beat what the rest of the column already holds. Across
// a wide column that is seldom, unless the part's block is as extreme as the
// rest of the column (a flat stretch, a value that recurs, where the
// earliest of equals is wanted), so most columns read little back.
void ColumnPlan::planParts(const std::vector<IndexPiece>& pieces)
{
    for (std::size_t e = 0; e < edgeCount_; ++e) {
        const BlockPart& part = edges_[e];
        const BlockIndex& index = *pieces[part.block.piece].index;
        if (part.block.block >= index.blocks()) {
            throw std::logic_error("readings in no block's record and not held");
        }
        const SmallExtremes& block = index.block(part.block.block);
        bool mustRead = false;
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            const std::uint64_t at = part.blockFirst + block.at[kind];
            const bool inPart = at >= part.begin && at < part.end;
            mustRead = mustRead || (!inPart && found_.couldTake(kind, block.reading[kind], part.begin));
        }
        if (mustRead) {
            if (!index.readable(part.block.block)) {
                throw std::logic_error("a block that cannot be read back yet, and not held");
            }
            parts_[partCount_++] = part;
            continue;
        }
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            const std::uint64_t at = part.blockFirst + block.at[kind];
            if (at >= part.begin && at < part.end) {
                found_.offer(kind, block.reading[kind], at);
            }
        }
    }
    edgeCount_ = 0;
}

void ColumnPlan::addBlocksToRead(std::vector<BlockRef>& blocks) const
{
    for (std::size_t p = 0; p < partCount_; ++p) {
        blocks.push_back(parts_[p].block);
    }
}

// The parts the plan left to read, walked in the blocks read back.
void ColumnPlan::finish(const BlockCache& cache)
{
    for (std::size_t p = 0; p < partCount_; ++p) {
        const BlockPart& part = parts_[p];
        const std::vector<PackedReading>& readings = *cache.find(part.block);
        Extremes walked;
        for (std::uint64_t at = part.begin; at < part.end; ++at) {
            walked.take(at, readings[static_cast<std::size_t>(at - part.blockFirst)]);
        }
        found_.offer(walked);
    }
    partCount_ = 0;
}

}  // namespace reading_index

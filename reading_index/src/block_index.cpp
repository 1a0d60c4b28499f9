#include "reading_index/block_index.h"

#include <stdexcept>
#include <string>

namespace reading_index {

BlockIndex::BlockIndex(std::uint64_t blockReadings) : blockReadings_(blockReadings)
{
    if (blockReadings < kFewestBlockReadings || blockReadings > kMostBlockReadings) {
        throw std::invalid_argument("a block of " + std::to_string(blockReadings) + " readings: not " +
                                    std::to_string(kFewestBlockReadings) + " to " + std::to_string(kMostBlockReadings));
    }
    // A unit's offsets are 32 bits: no level whose units would pass 2^32 readings.
    constexpr std::uint64_t kMostUnitReadings = std::uint64_t{1} << 32;
    levelReadings_[0] = blockReadings;
    while (upperLevels_ < kMostUpperLevels &&
           levelReadings_[static_cast<std::size_t>(upperLevels_)] * kLevelFanOut <= kMostUnitReadings) {
        levelReadings_[static_cast<std::size_t>(upperLevels_) + 1] =
            levelReadings_[static_cast<std::size_t>(upperLevels_)] * kLevelFanOut;
        ++upperLevels_;
    }
}

void BlockIndex::append(const PreparedRun& run)
{
    // Its blocks were cut where this index's would be: of the same size.
    if (run.blockReadings_ != blockReadings_) {
        throw std::invalid_argument("a run in blocks of " + std::to_string(run.blockReadings_) +
                                    " readings appended to an index of blocks of " + std::to_string(blockReadings_));
    }
    for (const PackedReading packed : run.head_) {
        append(packed, 0);  // inside a block begun before: where it starts is not kept
    }
    for (std::size_t b = 0; b < run.blocks_.size(); ++b) {
        starts_.pushBack(run.blockStarts_[b]);
        open_ = run.blocks_[b];
        size_ += blockReadings_;
        closeBlock();
    }
    for (std::size_t i = 0; i < run.tail_.size(); ++i) {
        append(run.tail_[i], i == 0 ? run.tailStart_ : 0);
    }
}

// The open block is whole (or the last, short): its record is kept, and
// taken into the unit of each level that holds it.
void BlockIndex::closeBlock()
{
    const std::uint64_t block = blocks_.size();
    blocks_.pushBack(open_);
    openCount_ = 0;
    for (int level = 1; level <= upperLevels_; ++level) {
        const std::uint64_t within = block & (levelBlocks(level) - 1);
        LargeExtremes summary{open_.reading, {}};
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            summary.at[kind] = static_cast<std::uint32_t>(within * blockReadings_ + open_.at[kind]);
        }
        ChunkedVector<LargeExtremes>& units = levels_[static_cast<std::size_t>(level - 1)];
        if (within == 0) {
            units.pushBack(summary);
            continue;
        }
        LargeExtremes& unit = units.back();
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            if (moreExtreme(kind, summary.reading[kind], unit.reading[kind])) {
                unit.reading[kind] = summary.reading[kind];
                unit.at[kind] = summary.at[kind];
            }
        }
    }
}

void BlockIndex::finish(std::uint64_t end)
{
    if (openCount_ > 0) {
        closeBlock();
    }
    finished_ = true;
    end_ = end;
}

void BlockIndex::clear()
{
    blocks_.clear();
    for (ChunkedVector<LargeExtremes>& level : levels_) {
        level.clear();
    }
    starts_.clear();
    open_ = {};
    openCount_ = 0;
    size_ = 0;
    finished_ = false;
    end_ = 0;
}

}  // namespace reading_index

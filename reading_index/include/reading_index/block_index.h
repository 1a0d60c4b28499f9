// The extremes of a run of readings in blocks, kept at several block sizes,
// with where in the log each block starts: what a range's extremes are
// planned from (column_plan.h) and its blocks read back from the log by
// (block_read_back.h), so that memory holds a few bytes a block and never a
// reading.
//
// The level layout. Level 0 is the blocks, `blockReadings` readings each
// (N); each level above is units of kLevelFanOut (16) of the level below:
// N x 16, N x 256 ... readings. Every unit, at every level, is aligned at
// the index's own first reading (reading 0 of the index), not at the log's:
// a log read in pieces keeps one index a piece, and the pieces' indexes
// stand side by side. A unit's record holds its extremes with where each
// lies, counted from the unit's first reading: 16 bits at level 0 (so N is
// at most 65536), 32 bits above, so a unit is at most 2^32 readings and the
// levels stop where N x 16^L would pass that (at most kMostUpperLevels).
//
// The last block may be open (still being filled, readings counted but not
// yet in a block's record), or, once finish() is called, short.
//
// Threads: an index is changed by one thread. A copy shares its chunks
// (chunked_vector.h) and is read on any threads while the original goes on
// appending or is cleared: a copy holds the blocks and units that were whole
// when it was made, which never change again, and the one unit of each
// level still being filled, which a copy never reads (a plan reads only
// units whole within its range).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "reading_index/chunked_vector.h"
#include "reading_index/extremes.h"
#include "reading_index/packed_reading.h"

namespace reading_index {

// A unit's extremes, each a real reading and where in the unit it lies, in
// the kinds' order (extremes.h).
template <typename Offset>
struct BlockExtremes {
    std::array<PackedReading, kExtremeKinds> reading;
    std::array<Offset, kExtremeKinds> at;
};
using SmallExtremes = BlockExtremes<std::uint16_t>;  // a block's
using LargeExtremes = BlockExtremes<std::uint32_t>;  // a unit's above

class PreparedRun;

class BlockIndex {
public:
    // As short as one reading: log-plot's tests and fuzz target cut a short log
    // into blocks of a few readings, so that it takes every path a long one does.
    static constexpr std::uint64_t kFewestBlockReadings = 1;
    static constexpr std::uint64_t kMostBlockReadings = std::uint64_t{1} << 16;
    // Each level's units are 16 of the level below: 2^4, so that a walk over
    // blocks finds its units by shifts whatever the block's size.
    static constexpr int kLevelShift = 4;
    static constexpr std::uint64_t kLevelFanOut = std::uint64_t{1} << kLevelShift;
    static constexpr int kMostUpperLevels = 5;

    // `blockReadings`: N, kFewestBlockReadings to kMostBlockReadings, any
    // number between (std::invalid_argument otherwise).
    explicit BlockIndex(std::uint64_t blockReadings);

    // `readFrom` is where in the log the reading is read from again: its
    // place, as log_reading/located_line_reader.h says it; a reader of the
    // log's lines that starts there takes this reading first.
    void append(PackedReading packed, std::uint64_t readFrom)
    {
        if (openCount_ == 0) {
            starts_.pushBack(readFrom);
            open_ = {{packed, packed, packed, packed}, {0, 0, 0, 0}};
        } else {
            takeNext(open_, static_cast<std::uint16_t>(openCount_), packed);
        }
        ++size_;
        if (++openCount_ == blockReadings_) {
            closeBlock();
        }
    }
    // Readings summarized apart; `run.firstIndex()` must be size(), and its
    // block size this index's.
    void append(const PreparedRun& run);
    // No reading follows: the open block, if any, is kept as a short last
    // block, and `end` is where the last reading ends in the log.
    void finish(std::uint64_t end);
    void clear();

    std::uint64_t size() const { return size_; }
    std::uint64_t blockReadings() const { return blockReadings_; }
    // Whether the next reading appended begins a block.
    bool startsBlockNext() const { return openCount_ == 0; }
    int upperLevels() const { return upperLevels_; }
    // Readings in a unit of `level` (0: a block).
    std::uint64_t levelReadings(int level) const { return levelReadings_[static_cast<std::size_t>(level)]; }
    // Blocks in a unit of `level`, and the unit that holds block `block`.
    static constexpr std::uint64_t levelBlocks(int level) { return std::uint64_t{1} << (kLevelShift * level); }
    static constexpr std::uint64_t unitOf(int level, std::uint64_t block) { return block >> (kLevelShift * level); }

    // Blocks with a record: the whole ones, and the short last once finished.
    std::uint64_t blocks() const { return blocks_.size(); }
    const SmallExtremes& block(std::uint64_t block) const { return blocks_[block]; }
    // Unit `unit` of `level` (1 to upperLevels()); whole ones only.
    const LargeExtremes& unit(int level, std::uint64_t unit) const
    {
        return levels_[static_cast<std::size_t>(level - 1)][unit];
    }

    // Whether block `block` can be read back from the log: it has a record,
    // and its end in the log is known (the next block has begun, or the
    // index is finished).
    bool readable(std::uint64_t block) const
    {
        return block < blocks_.size() && (block + 1 < starts_.size() || finished_);
    }
    // Where block `block` starts, and for a readable one where it ends.
    std::uint64_t blockStart(std::uint64_t block) const { return starts_[block]; }
    std::uint64_t blockEnd(std::uint64_t block) const { return block + 1 < starts_.size() ? starts_[block + 1] : end_; }
    // The readings in block `block` (blockReadings(), or fewer for a short last).
    std::uint64_t blockSize(std::uint64_t block) const
    {
        return std::min(blockReadings_, size_ - block * blockReadings_);
    }

private:
    void closeBlock();

    std::uint64_t blockReadings_;
    int upperLevels_ = 0;
    std::array<std::uint64_t, kMostUpperLevels + 1> levelReadings_{};
    ChunkedVector<SmallExtremes> blocks_;
    std::array<ChunkedVector<LargeExtremes>, kMostUpperLevels> levels_;
    ChunkedVector<std::uint64_t> starts_;  // where in the log each block's first reading starts
    SmallExtremes open_{};                 // the block being filled
    std::uint64_t openCount_ = 0;          // readings in it
    std::uint64_t size_ = 0;
    bool finished_ = false;
    std::uint64_t end_ = 0;  // where the last reading ends, once finished
};

// Readings that follow reading `firstIndex` - 1 of an index, summarized apart
// from it (a piece of a long log, on a thread of its own) as the index keeps
// them, to be appended once the index holds every reading before.
class PreparedRun {
public:
    PreparedRun() = default;
    // `readings[i]` (anything with `hundredths` and `value`) is read from
    // again at `readFrom[i]`, as BlockIndex::append takes it.
    template <typename Readings>
    PreparedRun(std::uint64_t firstIndex, std::uint64_t blockReadings, const Readings& readings,
                const std::vector<std::uint64_t>& readFrom);

    std::uint64_t firstIndex() const { return firstIndex_; }
    std::uint64_t size() const { return size_; }

private:
    friend class BlockIndex;

    std::uint64_t firstIndex_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t blockReadings_ = 0;
    std::vector<PackedReading> head_;  // up to the first block start
    std::vector<SmallExtremes> blocks_;
    std::vector<std::uint64_t> blockStarts_;
    std::vector<PackedReading> tail_;  // after the last whole block
    std::uint64_t tailStart_ = 0;
};

// An index among those of one log, side by side: its first reading is
// reading `first` of the whole log. Every piece but the last is finished,
// and each begins where the one before it ends.
struct IndexPiece {
    const BlockIndex* index;
    std::uint64_t first;
};

template <typename Readings>
PreparedRun::PreparedRun(std::uint64_t firstIndex, std::uint64_t blockReadings, const Readings& readings,
                         const std::vector<std::uint64_t>& readFrom)
    : firstIndex_(firstIndex), size_(readings.size()), blockReadings_(blockReadings)
{
    const std::size_t count = readings.size();
    const auto headCount = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, (blockReadings - firstIndex % blockReadings) % blockReadings));
    const auto wholeBlocks = static_cast<std::size_t>((count - headCount) / blockReadings);
    const std::size_t tailFrom = headCount + wholeBlocks * static_cast<std::size_t>(blockReadings);
    const auto packedAt = [&](std::size_t i) { return pack(readings[i].hundredths, readings[i].value); };
    for (std::size_t i = 0; i < headCount; ++i) {
        head_.push_back(packedAt(i));
    }
    blocks_.reserve(wholeBlocks);
    blockStarts_.reserve(wholeBlocks);
    for (std::size_t b = 0; b < wholeBlocks; ++b) {
        const std::size_t first = headCount + b * static_cast<std::size_t>(blockReadings);
        const PackedReading start = packedAt(first);
        SmallExtremes summary{{start, start, start, start}, {0, 0, 0, 0}};
        for (std::size_t offset = 1; offset < blockReadings; ++offset) {
            takeNext(summary, static_cast<std::uint16_t>(offset), packedAt(first + offset));
        }
        blocks_.push_back(summary);
        blockStarts_.push_back(readFrom[first]);
    }
    for (std::size_t i = tailFrom; i < count; ++i) {
        tail_.push_back(packedAt(i));
    }
    tailStart_ = tailFrom < count ? readFrom[tailFrom] : 0;
}

}  // namespace reading_index

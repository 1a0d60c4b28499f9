// The readings of the current run, answered from the log itself: in memory
// only the extremes of each block of readings, at several block sizes, where
// each block starts in the log, the whole run's totals and the latest
// readings. A range's readings at full resolution are read back from the log.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_reading/reading.h"
#include "log_view/chunked_vector.h"
#include "log_view/reading_source.h"

namespace log_view {

class BlockCache;
class BlockReadBack;

// Where the extremes of a range lie (indices count from 0).
struct RangeExtremes {
    std::uint64_t lowestTemperatureAt;
    std::uint64_t highestTemperatureAt;
    std::uint64_t lowestValueAt;
    std::uint64_t highestValueAt;
};

struct IndexedReading {
    std::uint64_t index;
    log_reading::Reading reading;
};

struct TemperatureTotals {
    std::int32_t lowest;
    std::int32_t highest;
    std::int64_t sum;
};

// The log changed under the store (emptied, replaced, removed) before the
// follower noticed: the readings asked for cannot be read back just now.
class ReadingsUnavailable : public std::runtime_error {
public:
    ReadingsUnavailable() : std::runtime_error("the log changed while its readings were read back") {}
};

class ReadingStore {
    // A reading in 32 bits: the temperature's hundredths (at most 1638300,
    // 21 bits) above the 8-bit value.
    using Packed = std::uint32_t;

    // The extremes of one block, each a real reading: the reading and where
    // in the block it lies. Order: lowest and highest temperature, lowest
    // and highest value.
    template <typename Offset>
    struct Summary {
        std::array<Packed, 4> reading;
        std::array<Offset, 4> at;
    };
    using SmallSummary = Summary<std::uint16_t>;
    using LargeSummary = Summary<std::uint32_t>;

public:
    // Readings that follow reading `firstIndex` - 1, summarized apart from the
    // store (a piece of a long log, on a thread of its own) as the store
    // keeps them, to be appended once the store holds every reading before.
    class Prepared {
    public:
        // `readFrom`: where each reading is read from again, as add() takes it.
        Prepared(std::uint64_t firstIndex, const std::vector<log_reading::Reading>& readings,
                 const std::vector<std::uint64_t>& readFrom);
        Prepared() = default;
        std::uint64_t firstIndex() const { return firstIndex_; }
        std::uint64_t size() const { return size_; }

    private:
        friend class ReadingStore;
        std::uint64_t firstIndex_ = 0;
        std::uint64_t size_ = 0;
        std::vector<log_reading::Reading> head_;  // up to the first block start
        std::vector<SmallSummary> blocks_;
        std::vector<std::uint64_t> blockStarts_;
        std::vector<log_reading::Reading> tail_;  // after the last whole block
        std::uint64_t tailStart_ = 0;
        std::vector<Packed> latest_;  // the last readings, as many as the store keeps whole
        TemperatureTotals blockTotals_{};
    };

    // Readings are read back through `source`, which must outlive the store.
    explicit ReadingStore(const ReadingSource& source);

    // The store as it is now, to answer from on another thread while this
    // one goes on adding or clears: it shares the summaries, which never
    // change once whole, copies the latest readings, and reads the log back
    // through `source`. Everything below may be asked of it on any thread.
    std::shared_ptr<const ReadingStore> frozen(std::shared_ptr<const ReadingSource> source) const;

    // `readFrom` is where in the log the reading is read from again: its
    // place, as log_reading/located_line_reader.h says it.
    void add(log_reading::Reading reading, std::uint64_t readFrom);
    // Readings prepared apart; `prepared.firstIndex()` must be size().
    void add(const Prepared& prepared);
    void clear();

    std::uint64_t size() const { return size_; }
    // Lowest, highest and sum of every temperature; size() must not be 0.
    const TemperatureTotals& totals() const { return totals_; }

    // Everything below may read the log, and throws ReadingsUnavailable
    // when it cannot.
    log_reading::Reading at(std::uint64_t index) const;
    // Readings [begin, end), end <= size().
    std::vector<log_reading::Reading> readings(std::uint64_t begin, std::uint64_t end) const;
    // For readings [begin, end), begin < end <= size(). The first of equal
    // extremes is the one given, so a flat stretch yields one point.
    RangeExtremes extremes(std::uint64_t begin, std::uint64_t end) const;
    // [begin, end) cut into `columns` columns as evenly as whole readings
    // allow; for each column, the readings with its lowest and highest
    // temperature and value, each once, in reading order.
    std::vector<IndexedReading> columnExtremes(std::uint64_t begin, std::uint64_t end, std::uint64_t columns) const;

    // The smallest block: a range is read back from the log a block at a time.
    static constexpr std::uint64_t kBlockReadings = 512;

private:
    // Readings [begin, end) of one block.
    struct BlockPart {
        std::uint64_t begin;
        std::uint64_t end;
    };
    struct Found;
    struct Candidates;
    struct ColumnPlan;
    struct ColumnGroup;

    ReadingStore(const ReadingStore& store, std::shared_ptr<const ReadingSource> source);

    // Blocks of kBlockReadings, then each level kLevelFanOut times the one below.
    static constexpr std::uint64_t kLevelFanOut = 16;
    static constexpr int kUpperLevels = 5;
    // The latest readings, kept whole: the live updates and the block still
    // being filled come from here.
    static constexpr std::uint64_t kRecentReadings = 8192;

    static std::uint64_t levelReadings(int level);
    void closeBlock(std::uint64_t block);
    bool isRecent(std::uint64_t index) const { return index + kRecentReadings >= size_ + 1 && index < size_; }
    bool blockIsRecent(std::uint64_t block) const { return isRecent(block * kBlockReadings); }
    Packed recent(std::uint64_t index) const { return recent_[index % kRecentReadings]; }

    // The blocks' readings read back from the log (block_read_back.h).
    BlockReadBack readBack() const;
    ColumnPlan planColumn(std::uint64_t begin, std::uint64_t end) const;
    void planWholeBlocks(std::uint64_t begin, std::uint64_t end, ColumnPlan& plan, std::array<BlockPart, 2>& edges,
                         std::size_t& edgeCount) const;
    void planParts(const std::array<BlockPart, 2>& edges, std::size_t edgeCount, ColumnPlan& plan) const;
    static void addBlocksToRead(const ColumnPlan& plan, std::vector<std::uint64_t>& blocks);
    void finishColumn(ColumnPlan& plan, const BlockCache& cache) const;
    static void appendExtremes(const Candidates& extremes, std::vector<IndexedReading>& found);

    std::shared_ptr<const ReadingSource> ownSource_;  // a frozen copy's
    const ReadingSource& source_;
    ChunkedVector<SmallSummary> blocks_;
    std::array<ChunkedVector<LargeSummary>, kUpperLevels> levels_;
    ChunkedVector<std::uint64_t> blockStarts_;  // where in the log each block's first reading starts
    std::vector<Packed> recent_;
    SmallSummary open_{};  // the block being filled
    std::uint64_t size_ = 0;
    TemperatureTotals totals_{};
};

}  // namespace log_view

// The readings of the current run, answered from the log itself: in memory
// only the extremes of each block of readings, at several block sizes, where
// each block starts in the log, the whole run's totals and the latest
// readings. A range's readings at full resolution are read back from the log.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "log_reading/reading.h"
#include "log_view/reading_source.h"
#include "log_view/recent_readings.h"
#include "log_view/temperature_totals.h"
#include "reading_index/block_index.h"
#include "reading_index/log_bytes.h"
#include "reading_index/packed_reading.h"

namespace log_view {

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

// The log changed under the store (emptied, replaced, removed) before the
// follower noticed: the readings asked for cannot be read back just now.
using reading_index::ReadingsUnavailable;

// In layers, each in its file: the in-memory index of block extremes
// (reading_index/block_index.h), the ring of the latest readings
// (recent_readings.h) and the whole run's totals (temperature_totals.h),
// kept as readings come (reading_store.cpp); the answers to a range, planned over the index and
// read back from the log (reading_answers.cpp, on reading_index's plan).
//
// Threads: a store is changed by one thread (the follower's, the io
// thread). frozen() makes the copy an answer on other threads reads: the
// index's chunks are shared (they never change once whole), the ring and the
// totals copied, and the log read back through a source of its own.
class ReadingStore {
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
        std::uint64_t firstIndex() const { return run_.firstIndex(); }
        std::uint64_t size() const { return run_.size(); }

    private:
        friend class ReadingStore;
        reading_index::PreparedRun run_;
        TemperatureTotals totals_{};                        // of every reading, when there are any
        std::vector<reading_index::PackedReading> latest_;  // the last readings, as many as the ring keeps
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

    std::uint64_t size() const { return index_.size(); }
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
    ReadingStore(const ReadingStore& store, std::shared_ptr<const ReadingSource> source);

    // The index as the one piece of the log the answers plan over.
    std::vector<reading_index::IndexPiece> pieces() const { return {{&index_, 0}}; }
    std::unique_ptr<LogBytesReader> openLog() const;

    std::shared_ptr<const ReadingSource> ownSource_;  // a frozen copy's
    const ReadingSource& source_;
    reading_index::BlockIndex index_{kBlockReadings};
    RecentReadings recent_{kBlockReadings};
    TemperatureTotals totals_{};
};

}  // namespace log_view

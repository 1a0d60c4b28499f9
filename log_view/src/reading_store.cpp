// The store kept as readings come: the index, the ring, the totals.
#include "log_view/reading_store.h"

#include <algorithm>

namespace log_view {

namespace {

reading_index::PackedReading packed(log_reading::Reading reading)
{
    return reading_index::pack(reading.hundredths, reading.value);
}

// `more` takes readings that follow those of `totals`, which held none when
// `empty`.
void addTotals(TemperatureTotals& totals, bool empty, const TemperatureTotals& more)
{
    // Empty totals hold no real extremes, so the first readings replace them: a lowest of 0, say,
    // would outlast a first reading of 2000.
    if (empty) {
        totals = more;
        return;
    }
    totals.lowest = std::min(totals.lowest, more.lowest);
    totals.highest = std::max(totals.highest, more.highest);
    totals.sum += more.sum;
}

}  // namespace

ReadingStore::ReadingStore(const ReadingSource& source) : source_(source) {}

// `source` has been moved from by the time source_ is set, so source_ goes through ownSource_,
// which must be initialized first and must not be null.
ReadingStore::ReadingStore(const ReadingStore& store, std::shared_ptr<const ReadingSource> source)
    : ownSource_(std::move(source)), source_(*ownSource_), index_(store.index_), recent_(store.recent_),
      totals_(store.totals_)
{
}

std::shared_ptr<const ReadingStore> ReadingStore::frozen(std::shared_ptr<const ReadingSource> source) const
{
    // Not make_shared: the constructor is private.
    return std::shared_ptr<const ReadingStore>(new ReadingStore(*this, std::move(source)));
}

void ReadingStore::add(log_reading::Reading reading, std::uint64_t readFrom)
{
    // Taken before the append, so it is this reading's own index, and 0 means the store was empty.
    const std::uint64_t index = index_.size();
    addTotals(totals_, index == 0, {reading.hundredths, reading.hundredths, reading.hundredths});
    recent_.add(index, packed(reading));
    index_.append(packed(reading), readFrom);
}

ReadingStore::Prepared::Prepared(std::uint64_t firstIndex, const std::vector<log_reading::Reading>& readings,
                                 const std::vector<std::uint64_t>& readFrom)
    : run_(firstIndex, kBlockReadings, readings, readFrom)
{
    // The extremes start from a real reading, but the sum starts at 0 because the loop below adds
    // the first reading too.
    if (!readings.empty()) {
        totals_ = {readings.front().hundredths, readings.front().hundredths, 0};
    }
    for (const log_reading::Reading reading : readings) {
        totals_.lowest = std::min(totals_.lowest, reading.hundredths);
        totals_.highest = std::max(totals_.highest, reading.hundredths);
        totals_.sum += reading.hundredths;
    }
    // Only the batch's tail is packed for the ring: if kReadings were 100, a batch of 250 would
    // pack readings 150 to 249.
    const std::size_t latest =
        static_cast<std::size_t>(std::min<std::uint64_t>(readings.size(), RecentReadings::kReadings));
    latest_.reserve(latest);
    for (std::size_t i = readings.size() - latest; i < readings.size(); ++i) {
        latest_.push_back(packed(readings[i]));
    }
}

void ReadingStore::add(const Prepared& prepared)
{
    // An empty batch has no extremes to merge.
    if (prepared.size() == 0) {
        return;
    }
    // Must come before the append, after which the index no longer tells whether the store was
    // empty.
    addTotals(totals_, index_.size() == 0, prepared.totals_);
    index_.append(prepared.run_);
    // Here size() already counts the batch, so the ring is given the index just past its last
    // reading.
    recent_.addLatest(index_.size(), prepared.latest_);
}

void ReadingStore::clear()
{
    index_.clear();
    recent_.clear();
    totals_ = {};
}

}  // namespace log_view

// The store kept as readings come: the index, the ring, the totals.
#include "log_view/reading_store.h"

#include <algorithm>

namespace log_view {

namespace {

// The plan asks the ring for every reading from the first block start in it
// on: that must take in the open block and the last whole one, whose end in
// the log is known only once the next reading comes, so the ring holds more
// than three blocks (one may be cut at its start).
static_assert(RecentReadings::kReadings >= 3 * ReadingStore::kBlockReadings,
              "the ring of latest readings holds the blocks the log cannot give back yet");

}  // namespace

ReadingStore::ReadingStore(const ReadingSource& source) : source_(source) {}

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
    const std::uint64_t index = index_.size();
    totals_.add(TemperatureTotals::of(reading.hundredths), index == 0);
    recent_.add(index, reading_index::pack(reading));
    index_.append(reading_index::pack(reading), readFrom);
}

ReadingStore::Prepared::Prepared(std::uint64_t firstIndex, const std::vector<log_reading::Reading>& readings,
                                 const std::vector<std::uint64_t>& readFrom)
    : run_(firstIndex, kBlockReadings, readings, readFrom)
{
    for (std::size_t i = 0; i < readings.size(); ++i) {
        totals_.add(TemperatureTotals::of(readings[i].hundredths), i == 0);
    }
    const std::size_t latest =
        static_cast<std::size_t>(std::min<std::uint64_t>(readings.size(), RecentReadings::kReadings));
    latest_.reserve(latest);
    for (std::size_t i = readings.size() - latest; i < readings.size(); ++i) {
        latest_.push_back(reading_index::pack(readings[i]));
    }
}

void ReadingStore::add(const Prepared& prepared)
{
    if (prepared.size() == 0) {
        return;
    }
    totals_.add(prepared.totals_, index_.size() == 0);
    index_.append(prepared.run_);
    recent_.addLatest(index_.size(), prepared.latest_);
}

void ReadingStore::clear()
{
    index_.clear();
    recent_.clear();
    totals_ = {};
}

}  // namespace log_view

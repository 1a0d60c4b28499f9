// The store's answers to a range: planned over its index (reading_index's
// one column plan), with the ring's readings offered as they are, and the
// blocks at the columns' edges read back from the log.
#include <algorithm>

#include "log_view/reading_store.h"
#include "reading_index/block_read_back.h"
#include "reading_index/column_extremes.h"

namespace log_view {

std::unique_ptr<LogBytesReader> ReadingStore::openLog() const
{
    std::unique_ptr<LogBytesReader> log = source_.open();
    if (!log) {
        throw ReadingsUnavailable();
    }
    return log;
}

std::vector<IndexedReading> ReadingStore::columnExtremes(std::uint64_t begin, std::uint64_t end,
                                                         std::uint64_t columns) const
{
    const std::vector<reading_index::LocatedReading> located =
        reading_index::columnExtremes(pieces(), begin, end, columns, &recent_, [this] { return openLog(); });
    std::vector<IndexedReading> found;
    found.reserve(located.size());
    for (const reading_index::LocatedReading& reading : located) {
        found.push_back({reading.index, reading_index::unpack(reading.reading)});
    }
    return found;
}

RangeExtremes ReadingStore::extremes(std::uint64_t begin, std::uint64_t end) const
{
    const reading_index::Extremes found =
        reading_index::rangeExtremes(pieces(), begin, end, &recent_, [this] { return openLog(); });
    return {found.at[reading_index::kLowestTemperature], found.at[reading_index::kHighestTemperature],
            found.at[reading_index::kLowestValue], found.at[reading_index::kHighestValue]};
}

std::vector<log_reading::Reading> ReadingStore::readings(std::uint64_t begin, std::uint64_t end) const
{
    // Whole blocks, even at the range's ends: the CSV's next rows, asked
    // next, begin in the block where these end, and a block read in two
    // halves costs the disk two reads where it cost one.
    std::vector<reading_index::BlockPart> parts;
    for (std::uint64_t block = begin / kBlockReadings; block * kBlockReadings < end; ++block) {
        const std::uint64_t blockFirst = block * kBlockReadings;
        if (!recent_.holds(blockFirst)) {
            parts.push_back({{0, block}, blockFirst, blockFirst, blockFirst + kBlockReadings});
        }
    }
    const std::vector<reading_index::IndexPiece> piece = pieces();
    reading_index::BlockCache cache;
    if (!parts.empty()) {
        cache = reading_index::readBlocks(*openLog(), piece, std::move(parts));
    }
    std::vector<log_reading::Reading> found;
    found.reserve(static_cast<std::size_t>(end - begin));
    // A block at a time: each is looked up in the cache once.
    for (std::uint64_t index = begin; index < end;) {
        const std::uint64_t block = index / kBlockReadings;
        const std::uint64_t stop = std::min(end, (block + 1) * kBlockReadings);
        const reading_index::BlockReadings* blockRead = cache.find({0, block});
        for (; index < stop; ++index) {
            found.push_back(
                reading_index::unpack(blockRead ? (*blockRead)[index % kBlockReadings] : recent_.at(index)));
        }
    }
    return found;
}

log_reading::Reading ReadingStore::at(std::uint64_t index) const
{
    return readings(index, index + 1).front();
}

}  // namespace log_view

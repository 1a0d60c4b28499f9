#include "log_view/reading_store.h"

#include <algorithm>

namespace {

// How many chunks' worth of block summaries to reserve at a time, so that
// their vector grows in steps a thousandth the size of the readings.
constexpr std::uint64_t kBlocksReservedAhead = 1024;

}  // namespace

ReadingStore::ReadingStore() = default;

void ReadingStore::add(Reading reading)
{
    const std::uint64_t index = size_;
    if (index % kChunkReadings == 0) {
        chunks_.push_back(std::make_unique<Chunk>());
    }
    Chunk& chunk = *chunks_.back();
    chunk.hundredths[index % kChunkReadings] = reading.hundredths;
    chunk.values[index % kChunkReadings] = reading.value;
    ++size_;
    summarize(index, reading);
    if (index == 0) {
        totals_ = {reading.hundredths, reading.hundredths, 0};
    }
    totals_.lowest = std::min(totals_.lowest, reading.hundredths);
    totals_.highest = std::max(totals_.highest, reading.hundredths);
    totals_.sum += reading.hundredths;
}

void ReadingStore::summarize(std::uint64_t index, Reading reading)
{
    const auto offset = static_cast<std::uint8_t>(index % kBlockReadings);
    if (offset == 0) {
        if (blocks_.size() == blocks_.capacity()) {
            blocks_.reserve(blocks_.size() + kBlocksReservedAhead);
        }
        blocks_.push_back({0, 0, 0, 0});
        return;
    }
    BlockSummary& block = blocks_.back();
    const std::uint64_t start = index - offset;
    const auto temperatureAt = [&](std::uint8_t at) { return this->at(start + at).hundredths; };
    const auto valueAt = [&](std::uint8_t at) { return this->at(start + at).value; };
    if (reading.hundredths < temperatureAt(block.lowestTemperature)) {
        block.lowestTemperature = offset;
    }
    if (reading.hundredths > temperatureAt(block.highestTemperature)) {
        block.highestTemperature = offset;
    }
    if (reading.value < valueAt(block.lowestValue)) {
        block.lowestValue = offset;
    }
    if (reading.value > valueAt(block.highestValue)) {
        block.highestValue = offset;
    }
}

void ReadingStore::clear()
{
    chunks_.clear();
    chunks_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
    totals_ = {};
}

Reading ReadingStore::at(std::uint64_t index) const
{
    const Chunk& chunk = *chunks_[index / kChunkReadings];
    return {chunk.hundredths[index % kChunkReadings], chunk.values[index % kChunkReadings]};
}

void ReadingStore::takeCandidates(const RangeExtremes& candidate, RangeExtremes& found) const
{
    // Strictly better only: candidates come in reading order, so the first of
    // equal extremes stays.
    if (at(candidate.lowestTemperatureAt).hundredths < at(found.lowestTemperatureAt).hundredths) {
        found.lowestTemperatureAt = candidate.lowestTemperatureAt;
    }
    if (at(candidate.highestTemperatureAt).hundredths > at(found.highestTemperatureAt).hundredths) {
        found.highestTemperatureAt = candidate.highestTemperatureAt;
    }
    if (at(candidate.lowestValueAt).value < at(found.lowestValueAt).value) {
        found.lowestValueAt = candidate.lowestValueAt;
    }
    if (at(candidate.highestValueAt).value > at(found.highestValueAt).value) {
        found.highestValueAt = candidate.highestValueAt;
    }
}

void ReadingStore::takeReading(std::uint64_t index, RangeExtremes& found) const
{
    takeCandidates({index, index, index, index}, found);
}

void ReadingStore::takeBlock(std::uint64_t block, RangeExtremes& found) const
{
    const BlockSummary& summary = blocks_[block];
    const std::uint64_t start = block * kBlockReadings;
    takeCandidates({start + summary.lowestTemperature, start + summary.highestTemperature, start + summary.lowestValue,
                    start + summary.highestValue},
                   found);
}

RangeExtremes ReadingStore::extremes(std::uint64_t begin, std::uint64_t end) const
{
    RangeExtremes found{begin, begin, begin, begin};
    std::uint64_t index = begin + 1;
    // Reading by reading up to the first whole block, block by block through
    // the whole ones, then reading by reading again.
    while (index < end && index % kBlockReadings != 0) {
        takeReading(index++, found);
    }
    while (index + kBlockReadings <= end) {
        takeBlock(index / kBlockReadings, found);
        index += kBlockReadings;
    }
    while (index < end) {
        takeReading(index++, found);
    }
    return found;
}

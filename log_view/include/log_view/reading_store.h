// Every reading of the current run, kept compactly, with block summaries so
// that the lowest and highest of any range are found without visiting every
// reading of it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct Reading {
    std::int32_t hundredths;  // the temperature in hundredths of a degree
    std::uint8_t value;
};

// Where the extremes of a range lie (indices count from 0).
struct RangeExtremes {
    std::uint64_t lowestTemperatureAt;
    std::uint64_t highestTemperatureAt;
    std::uint64_t lowestValueAt;
    std::uint64_t highestValueAt;
};

struct TemperatureTotals {
    std::int32_t lowest;
    std::int32_t highest;
    std::int64_t sum;
};

class ReadingStore {
public:
    ReadingStore();

    void add(Reading reading);
    void clear();

    std::uint64_t size() const { return size_; }
    Reading at(std::uint64_t index) const;
    // For readings [begin, end), begin < end <= size(). The first of equal
    // extremes is the one given, so a flat stretch yields one point.
    RangeExtremes extremes(std::uint64_t begin, std::uint64_t end) const;
    // Lowest, highest and sum of every temperature; size() must not be 0.
    const TemperatureTotals& totals() const { return totals_; }

private:
    // Readings are kept in fixed chunks, so the store grows without ever
    // copying what it has (and without twice the memory for a moment).
    static constexpr std::uint64_t kChunkReadings = std::uint64_t{1} << 16;
    static constexpr std::uint64_t kBlockReadings = 256;

    struct Chunk {
        std::array<std::int32_t, kChunkReadings> hundredths;
        std::array<std::uint8_t, kChunkReadings> values;
    };

    // The extremes of one block of kBlockReadings readings, as offsets in it.
    struct BlockSummary {
        std::uint8_t lowestTemperature;
        std::uint8_t highestTemperature;
        std::uint8_t lowestValue;
        std::uint8_t highestValue;
    };

    void summarize(std::uint64_t index, Reading reading);
    void takeReading(std::uint64_t index, RangeExtremes& found) const;
    void takeBlock(std::uint64_t block, RangeExtremes& found) const;
    void takeCandidates(const RangeExtremes& candidate, RangeExtremes& found) const;

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<BlockSummary> blocks_;
    std::uint64_t size_ = 0;
    TemperatureTotals totals_{};
};

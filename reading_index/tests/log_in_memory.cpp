/*
 * Keeps a log's text in a string and builds block indexes over it, as a fixture for index tests.
 * Each reading is written to the text first, and the offset it started at goes into the current
 * index with the packed reading. Readers opened on the log share its string, so they see later
 * writes and overwrites. A plain walk over the same readings gives the answers that indexed
 * lookups are compared with.
 */
#include "log_in_memory.h"

#include <cstdio>

#include "log_reading/number_format.h"

namespace reading_index {

namespace {

class Reader : public LogBytesReader {
public:
    explicit Reader(const std::string& text) : text_(text) {}
    bool read(std::uint64_t offset, std::size_t count, std::string& out) const override
    {
        // A read may end exactly at the end of the text; one reaching past it fails whole and
        // leaves `out` as it was.
        if (offset + count > text_.size()) {
            return false;
        }
        out = text_.substr(offset, count);
        return true;
    }

private:
    // A reference, not a copy: the log must outlive its readers.
    const std::string& text_;
};

}  // namespace

std::uint64_t LogInMemory::write(log_reading::Reading reading)
{
    const std::uint64_t start = text_.size();
    char value[8];
    // Padded to three places, so every value takes four bytes with its newline: 7 becomes two
    // spaces, the digit and the newline.
    std::snprintf(value, sizeof value, "%3d\n", reading.value);
    text_ += log_reading::formatHundredths(reading.hundredths) + "\n" + value;
    return start;
}

std::unique_ptr<LogBytesReader> LogInMemory::open() const
{
    return std::make_unique<Reader>(text_);
}

std::unique_ptr<IndexedLog> indexLog(const std::vector<log_reading::Reading>& readings, std::uint64_t blockReadings,
                                     const std::vector<std::uint64_t>& cuts, bool finishLast)
{
    auto indexed = std::make_unique<IndexedLog>();
    indexed->readings = readings;
    std::size_t nextCut = 0;
    indexed->indexes.push_back(std::make_unique<BlockIndex>(blockReadings));
    // The piece points at the index itself, which stays put on the heap when `indexes` grows.
    indexed->pieces.push_back({indexed->indexes.back().get(), 0});
    for (std::uint64_t i = 0; i < readings.size(); ++i) {
        // Cuts must rise strictly, since only the next one is looked at: {11199, 155555} starts
        // pieces at 0, 11199 and 155555.
        if (nextCut < cuts.size() && cuts[nextCut] == i) {
            // Done before reading i is written, while the log's size is still where the finished
            // index's text ends.
            indexed->indexes.back()->finish(indexed->log.size());
            indexed->indexes.push_back(std::make_unique<BlockIndex>(blockReadings));
            indexed->pieces.push_back({indexed->indexes.back().get(), i});
            ++nextCut;
        }
        const std::uint64_t start = indexed->log.write(readings[i]);
        indexed->indexes.back()->append(pack(readings[i]), start);
    }
    if (finishLast) {
        indexed->indexes.back()->finish(indexed->log.size());
    }
    return indexed;
}

Extremes walked(const std::vector<log_reading::Reading>& readings, std::uint64_t begin, std::uint64_t end)
{
    Extremes found;
    for (std::uint64_t i = begin; i < end; ++i) {
        const log_reading::Reading& r = readings[i];
        // The first reading seeds all four kinds; an empty range returns with none held.
        if (found.empty()) {
            found.held = {true, true, true, true};
            found.reading = {pack(r), pack(r), pack(r), pack(r)};
            found.at = {i, i, i, i};
            continue;
        }
        const auto keep = [&](int kind, bool better) {
            if (better) {
                found.reading[kind] = pack(r);
                found.at[kind] = i;
            }
        };
        // Strict comparisons keep the earliest of equals: for 2005, 1990, 1990 the lowest stays at
        // the second reading.
        keep(kLowestTemperature, r.hundredths < readings[found.at[kLowestTemperature]].hundredths);
        keep(kHighestTemperature, r.hundredths > readings[found.at[kHighestTemperature]].hundredths);
        keep(kLowestValue, r.value < readings[found.at[kLowestValue]].value);
        keep(kHighestValue, r.value > readings[found.at[kHighestValue]].value);
    }
    return found;
}

}  // namespace reading_index

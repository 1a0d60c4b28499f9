#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "reading_index/packed_reading.h"

namespace log_plot {

// The readings of a log that can be read only once (a pipe), kept aside in a
// temporary file, 4 bytes each (packed_reading.h), so that the few blocks a
// chart reads again can be.
// When the file can take no more (a full disk), the readings from there on
// are held in memory, as a whole log is where no temporary file can be made.
class ReadingSpool {
public:
    // `file` is open for update and goes when this does (std::tmpfile's);
    // `name` is the log's, for what is thrown.
    ReadingSpool(std::FILE* file, std::string name);
    ~ReadingSpool();
    ReadingSpool(const ReadingSpool&) = delete;
    ReadingSpool& operator=(const ReadingSpool&) = delete;

    void append(reading_index::PackedReading reading)
    {
        pending_.push_back(reading);
        if (pending_.size() == kPendingRecords && !fileFull_) {
            writePending();
        }
    }
    // After the last append.
    void finish() { writePending(); }

    // Calls `take(index, reading)` for the readings [begin, end), 0 for the
    // first appended. Throws log_reading::LogError when those in
    // the file cannot be read back.
    template <typename Take>
    void read(std::uint64_t begin, std::uint64_t end, Take&& take);

private:
    static constexpr std::size_t kPendingRecords = std::size_t{1} << 16;

    void writePending();
    bool seekTo(std::uint64_t index);
    [[noreturn]] void fail() const;

    std::FILE* file_;
    std::string name_;
    std::uint64_t inFile_ = 0;  // the readings written to the file, the first ones
    // The readings appended after those: up to kPendingRecords waiting to be
    // written, or, once the file was full, all of the rest.
    std::vector<reading_index::PackedReading> pending_;
    bool fileFull_ = false;
};

template <typename Take>
void ReadingSpool::read(std::uint64_t begin, std::uint64_t end, Take&& take)
{
    const std::uint64_t fileEnd = std::min(end, inFile_);
    if (begin < fileEnd && !seekTo(begin)) {
        fail();
    }
    std::vector<reading_index::PackedReading> records(begin < fileEnd ? kPendingRecords : 0);
    std::uint64_t index = begin;
    while (index < fileEnd) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(records.size(), fileEnd - index));
        if (std::fread(records.data(), sizeof records[0], wanted, file_) != wanted) {
            fail();
        }
        for (std::size_t i = 0; i < wanted; ++i, ++index) {
            take(index, records[i]);
        }
    }
    for (; index < end; ++index) {
        take(index, pending_[static_cast<std::size_t>(index - inFile_)]);
    }
}

}  // namespace log_plot

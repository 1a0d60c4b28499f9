// A log in memory, as the monitor writes it, that indexes are read back
// from, and the plain walk their answers are held to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reading_index/block_index.h"
#include "reading_index/extremes.h"
#include "reading_index/log_bytes.h"

namespace reading_index {

class LogInMemory {
public:
    // Writes the reading's two lines; returns where they start.
    std::uint64_t write(log_reading::Reading reading);
    std::uint64_t size() const { return text_.size(); }
    // Reads the log as it is when read, not as it was when opened.
    std::unique_ptr<LogBytesReader> open() const;
    // The log changed under its readers: its bytes [offset, ...) rewritten.
    void overwrite(std::uint64_t offset, const std::string& bytes) { text_.replace(offset, bytes.size(), bytes); }

private:
    std::string text_;
};

// The readings, written to `log` and into indexes of `blockReadings`, one
// a piece, cut before each reading of `cuts`; every piece is finished but
// the last, and the last too when `finishLast`.
struct IndexedLog {
    LogInMemory log;
    std::vector<log_reading::Reading> readings;
    std::vector<std::unique_ptr<BlockIndex>> indexes;
    std::vector<IndexPiece> pieces;
};
std::unique_ptr<IndexedLog> indexLog(const std::vector<log_reading::Reading>& readings, std::uint64_t blockReadings,
                                     const std::vector<std::uint64_t>& cuts, bool finishLast);

// The first lowest and highest temperature and value of [begin, end),
// begin < end, found by looking at every reading.
Extremes walked(const std::vector<log_reading::Reading>& readings, std::uint64_t begin, std::uint64_t end);

}  // namespace reading_index

// The run as CSV: "reading,temperature,value", then a row per reading, with
// the CR LF line ends CSV files have.
#pragma once

#include <cstdint>
#include <string>

#include "log_view/reading_store.h"

namespace log_view {

extern const char kCsvHeader[];

// Appends the rows of readings [begin, end), read back from the log
// (ReadingsUnavailable when it changed meanwhile).
void appendCsvRows(std::string& out, const ReadingStore& store, std::uint64_t begin, std::uint64_t end);

}  // namespace log_view

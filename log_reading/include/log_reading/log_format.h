#pragma once

#include <cstddef>
#include <cstdint>

#include "reading_format/log_lines.h"

namespace log_reading {

// What the monitor writes to its log, as reading_format lays it out: per
// reading, a temperature line with two decimals ("23.50"), then the 8-bit
// value right-aligned in three characters ("  7").
using reading_format::kDecimalPoint;
using reading_format::kHundredthsPerDegree;
using reading_format::kMaxTemperatureHundredths;
using reading_format::kMaxValue;
using reading_format::kTemperatureDecimals;
using reading_format::kValueFieldWidth;

// A reading line has at most 9 bytes ("16383.00\r"). Lines up to this bound
// are still read whole, so that a message can tell a number out of range from
// text; a longer line is refused once this much of it is in, unread beyond.
constexpr std::size_t kLongestLineRead = 256;

// The fewest bytes a reading takes in a log ("0.00", "  0", two line ends):
// how many readings a piece of a log can hold at most.
constexpr std::uint64_t kShortestReadingBytes = 9;

// NUL bytes at the ends of a line are a hole in the file and no part of the
// line (line_splitter.h). A crash or a power cut leaves a few blocks of them;
// a run longer than this is no hole but a file that is no log (/dev/zero, a
// disk image) and is refused as a line too long, read no further than this.
constexpr std::uint64_t kLongestNulRun = std::uint64_t{16} << 20;

}  // namespace log_reading

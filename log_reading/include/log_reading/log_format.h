#pragma once

#include <cstddef>
#include <cstdint>

namespace log_reading {

// What the monitor writes to its log: per reading, a temperature line with two
// decimals ("23.50"), then the 8-bit value right-aligned in three characters ("  7").
constexpr std::int64_t kHundredthsPerDegree = 100;
constexpr std::int64_t kMaxTemperatureHundredths = 16383 * kHundredthsPerDegree;
constexpr int kTemperatureDecimals = 2;
constexpr std::int64_t kMaxValue = 255;
constexpr std::size_t kValueFieldWidth = 3;

// A reading line has at most 9 bytes ("16383.00\r"). Lines up to this bound
// are still read whole, so that a message can tell a number out of range from
// text; a longer line is refused once this much of it is in, unread beyond.
constexpr std::size_t kLongestLineRead = 256;

}  // namespace log_reading

#pragma once

#include <cstdint>

namespace log_reading {

// What the monitor writes to its log: per reading, a temperature line with two
// decimals ("23.50"), then the 8-bit value right-aligned in three characters ("  7").
constexpr std::int64_t kHundredthsPerDegree = 100;
constexpr std::int64_t kMaxTemperatureHundredths = 16383 * kHundredthsPerDegree;
constexpr int kTemperatureDecimals = 2;
constexpr std::int64_t kMaxValue = 255;
constexpr std::size_t kValueFieldWidth = 3;

}  // namespace log_reading

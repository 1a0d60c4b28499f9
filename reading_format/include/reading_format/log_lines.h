// The lines the monitor shows a reading as, on the console and in its log
// alike, and which the log tools read back: per reading, the temperature with
// two decimals ("23.50"), then the 8-bit value right-aligned in three
// characters ("  7", " 42", "255"). Each line ends with "\n" (CR LF in a log
// written on Windows, which opens it in text mode).
#pragma once

#include <cstddef>
#include <cstdint>

#include "reading_format/wire_record.h"

namespace reading_format {

constexpr int kTemperatureDecimals = 2;
// The field the temperature is right-aligned in. "0.00" is already wider, so
// it never adds a space.
constexpr std::size_t kTemperatureFieldWidth = 2;
constexpr std::size_t kValueFieldWidth = 3;
constexpr char kDecimalPoint = '.';

// Temperatures as the log spells them, counted in hundredths: "23.50" is 2350.
constexpr std::int64_t kHundredthsPerDegree = 100;
// The largest temperature a word holds, 16383 with no decimal places.
constexpr std::int64_t kMaxTemperatureHundredths = std::int64_t{kLargestMagnitude} * kHundredthsPerDegree;
constexpr std::int64_t kMaxValue = kLargestValue;

}  // namespace reading_format

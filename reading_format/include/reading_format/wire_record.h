// One reading as the board sends it: 3 bytes, back to back with the next, no
// header, no check. First the 16-bit temperature word, least-significant byte
// first, then the 8-bit value, which the host only shows.
//
// The temperature word: bits 0-13 are a magnitude, bits 14-15 the number of
// decimal places (0-3); the temperature is magnitude / 10^places.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace reading_format {

constexpr std::size_t kWordBytes = 2;
constexpr std::size_t kRecordBytes = kWordBytes + 1;
using RecordBytes = std::array<std::uint8_t, kRecordBytes>;

constexpr unsigned kBitsPerByte = 8;
constexpr unsigned kByteMask = 0xFF;
constexpr std::uint16_t kMagnitudeMask = 0x3FFF;
constexpr unsigned kLargestMagnitude = kMagnitudeMask;
constexpr unsigned kDecimalPlacesShift = 14;
constexpr unsigned kMostDecimalPlaces = 3;
constexpr unsigned kLargestValue = 0xFF;

// What the magnitude is divided by for 0, 1, 2 and 3 decimal places. A
// division, not a multiplication by 0.1, 0.01 or 0.001: those constants are
// not exact in binary.
constexpr double kDivisorForPlaces[kMostDecimalPlaces + 1] = {1.0, 10.0, 100.0, 1000.0};

constexpr unsigned magnitudeOf(std::uint16_t word)
{
    return word & kMagnitudeMask;
}

constexpr unsigned decimalPlacesOf(std::uint16_t word)
{
    return static_cast<unsigned>(word) >> kDecimalPlacesShift;
}

// The word for `magnitude` (at most kLargestMagnitude) with `places` decimal
// places (at most kMostDecimalPlaces); larger ones lose their high bits.
constexpr std::uint16_t temperatureWord(unsigned magnitude, unsigned places)
{
    return static_cast<std::uint16_t>((magnitude & kMagnitudeMask) | (places << kDecimalPlacesShift));
}

// The word from its two bytes in the order they arrive.
constexpr std::uint16_t wordFromBytes(std::uint8_t first, std::uint8_t second)
{
    return static_cast<std::uint16_t>(first | (second << kBitsPerByte));
}

// The record as it goes on the line.
constexpr RecordBytes recordBytes(std::uint16_t word, std::uint8_t value)
{
    return {static_cast<std::uint8_t>(word & kByteMask), static_cast<std::uint8_t>(word >> kBitsPerByte), value};
}

}  // namespace reading_format

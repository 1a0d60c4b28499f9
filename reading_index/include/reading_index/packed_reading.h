// A reading in 32 bits, as the index and its read-back keep it: the
// temperature's hundredths above the 8-bit value. The log's temperatures are
// at most 16383.00 degrees (log_reading's rule), 1638300 hundredths, which
// is 21 bits, so 24 bits above the value hold every one; a reading then costs
// a quarter of the 16 bytes its two fields take apart, and the ring of
// recent readings and each block read back are a quarter the size.
//
// The order of packed readings is no order of readings: compare their
// temperatures and values (temperatureOf, valueOf), never the words.
#pragma once

#include <cstdint>

#include "log_reading/reading_assembler.h"

namespace reading_index {

using PackedReading = std::uint32_t;

constexpr int kValueBits = 8;
constexpr PackedReading kValueMask = 0xFF;

inline std::uint32_t temperatureOf(PackedReading packed)
{
    return packed >> kValueBits;
}

inline std::uint32_t valueOf(PackedReading packed)
{
    return packed & kValueMask;
}

// `hundredths` must be 0 to 1638300, as every reading of the log's is.
inline PackedReading pack(std::int32_t hundredths, std::uint8_t value)
{
    return (static_cast<PackedReading>(hundredths) << kValueBits) | value;
}

inline PackedReading pack(const log_reading::Reading& reading)
{
    return pack(reading.hundredths, reading.value);
}

inline log_reading::Reading unpack(PackedReading packed)
{
    return {static_cast<std::int32_t>(temperatureOf(packed)), static_cast<std::uint8_t>(valueOf(packed))};
}

}  // namespace reading_index

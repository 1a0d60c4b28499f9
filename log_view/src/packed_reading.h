// A reading in 32 bits, as the store keeps it: the temperature's hundredths
// (at most 1638300, 21 bits) above the 8-bit value.
#pragma once

#include <cstdint>

#include "log_view/reading_store.h"

namespace log_view {

using PackedReading = std::uint32_t;

constexpr int kValueBits = 8;
constexpr std::uint32_t kValueMask = 0xFF;

inline std::uint32_t temperatureOf(PackedReading packed)
{
    return packed >> kValueBits;
}

inline std::uint32_t valueOf(PackedReading packed)
{
    return packed & kValueMask;
}

inline PackedReading pack(log_reading::Reading reading)
{
    return (static_cast<PackedReading>(reading.hundredths) << kValueBits) | reading.value;
}

inline log_reading::Reading unpack(PackedReading packed)
{
    return {static_cast<std::int32_t>(temperatureOf(packed)), static_cast<std::uint8_t>(valueOf(packed))};
}

}  // namespace log_view

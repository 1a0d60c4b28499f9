#include "link/reading_record.h"

namespace {

constexpr std::uint16_t kMagnitudeMask = 0x3FFF;
constexpr unsigned kDecimalPlacesShift = 14;
// Divisors for 1, 2 and 3 decimal places. A division, not a multiplication
// by 0.1, 0.01 or 0.001: those constants are not exact in binary.
constexpr double kDivisorForPlaces[] = {1.0, 10.0, 100.0, 1000.0};

}  // namespace

float decodeTemperature(std::uint16_t word)
{
    unsigned magnitude = word & kMagnitudeMask;
    unsigned places = static_cast<unsigned>(word) >> kDecimalPlacesShift;
    if (places == 0) {
        return static_cast<float>(magnitude);
    }
    // Computed in double and rounded to single precision once.
    return static_cast<float>(static_cast<double>(magnitude) / kDivisorForPlaces[places]);
}

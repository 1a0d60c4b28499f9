#include "link/reading_record.h"

#include "reading_format/wire_record.h"

float decodeTemperature(std::uint16_t word)
{
    unsigned magnitude = reading_format::magnitudeOf(word);
    unsigned places = reading_format::decimalPlacesOf(word);
    if (places == 0) {
        return static_cast<float>(magnitude);
    }
    // Computed in double and rounded to single precision once.
    return static_cast<float>(static_cast<double>(magnitude) / reading_format::kDivisorForPlaces[places]);
}

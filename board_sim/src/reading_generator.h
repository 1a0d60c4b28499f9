// Plausible readings for the simulated board: a temperature drifting
// smoothly between 20 and 30 degrees, as a sensor in a room or a tank does,
// and an 8-bit value that changes from one reading to the next.
#pragma once

#include <cstdint>
#include <random>

#include "decimal_places.h"
#include "reading_format/wire_record.h"

namespace board_sim {

class ReadingGenerator {
public:
    ReadingGenerator(std::uint32_t seed, DecimalPlaces places);

    // The next record as it goes on the line.
    reading_format::RecordBytes next();

private:
    unsigned nextPlaces();

    std::mt19937 random_;
    DecimalPlaces places_;
    double temperature_;
    double drift_ = 0;  // degrees a reading, itself changing slowly
    int value_;
    unsigned readingCount_ = 0;
};

}  // namespace board_sim

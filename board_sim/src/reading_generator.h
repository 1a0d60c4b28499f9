// Plausible readings for the simulated board: a temperature drifting between
// 20 and 30 degrees, sent with 0, 1 or 2 decimal places in turn, and an 8-bit
// value that changes from one reading to the next.
#pragma once

#include <cstdint>
#include <random>

#include "reading_format/wire_record.h"

class ReadingGenerator {
public:
    explicit ReadingGenerator(std::uint32_t seed);

    // The next record as it goes on the line.
    reading_format::RecordBytes next();

private:
    std::mt19937 random_;
    double temperature_;
    int value_;
    unsigned readingCount_ = 0;
};

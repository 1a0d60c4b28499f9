// The two lines a reading is shown as, on the console and in the log alike,
// as reading_format/log_lines.h lays them out.
#pragma once

#include <cstdint>
#include <ostream>

// Fixed-point with two decimals, e.g. "23.50".
void writeTemperatureLine(std::ostream& out, float temp);
// Unsigned, right-aligned in three columns, e.g. " 42".
void writeValueLine(std::ostream& out, std::uint8_t value);

// A reading as the log tools take it from the monitor's log: a temperature
// line and the value line after it (reading_assembler.h says what counts).
#pragma once

#include <cstdint>

namespace log_reading {

struct Reading {
    std::int32_t hundredths;  // the temperature in hundredths of a degree
    std::uint8_t value;
};

}  // namespace log_reading

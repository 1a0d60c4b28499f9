// Bit rates in bit/s and their termios speed codes.
#pragma once

#include <optional>
#include <termios.h>

std::optional<speed_t> speedCodeFor(unsigned long bitsPerSecond);
// 0 for a speed code with no rate in the table.
unsigned long bitsPerSecondOf(speed_t speedCode);

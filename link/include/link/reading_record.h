// One reading as the board sends it: a 16-bit temperature word (least-
// significant byte first), then an 8-bit value the host only shows.
//
// Temperature word: bits 0-13 are a magnitude, bits 14-15 the number of
// decimal places (0-3). The temperature is magnitude / 10^places.
#pragma once

#include <cstdint>

float decodeTemperature(std::uint16_t word);

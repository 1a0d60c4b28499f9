// The temperature a word from the board stands for. The record and the
// word's bits are laid out in reading_format/wire_record.h.
#pragma once

#include <cstdint>

float decodeTemperature(std::uint16_t word);

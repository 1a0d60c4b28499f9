// The host's end of the serial line to the board, on COM1.
//
// Every operation returns true on success; on failure it appends its message
// to errorBuffer and returns false. Nothing here prints.
#pragma once

#include <cstdint>

bool openComPort();
// Exactly 2 bytes, least-significant first. On failure `data` is left as it was.
bool receiveWord(std::uint16_t& data);
// Exactly 1 byte. On failure `data` is left as it was.
bool receiveByte(std::uint8_t& data);
// 4 bytes, least-significant first.
bool sendInt(std::int32_t value);
void closeComPort();

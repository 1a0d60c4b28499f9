// The file of bytes that --file sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace board_sim {

// The bytes of the file at `path` (a pipe or a device will do). Throws
// std::runtime_error, "--file PATH: cannot read the file: why", when it
// cannot be read whole (missing, a folder, not allowed, an I/O error) or
// holds more than 256 MiB.
std::vector<std::uint8_t> readBytesFile(const std::string& path);

}  // namespace board_sim

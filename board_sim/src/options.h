// What board-sim was asked to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool_arguments/tool_arguments.h"

struct Options {
    std::string linkPath;                            // empty: no symlink
    std::optional<std::vector<std::uint8_t>> bytes;  // given bytes, else generated readings
    double readingsPerSecond = 4.0;                  // 0: as fast as the line takes them
    std::optional<std::uint64_t> count;              // readings to generate; none: until interrupted
    std::uint32_t seed = 1;
    bool showHelp = false;
    bool showVersion = false;
};

extern const char kUsage[];

// Throws tool_arguments::UsageError, saying what is wrong, when the arguments
// make no sense.
Options parseOptions(int argc, char** argv);

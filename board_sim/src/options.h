// What board-sim was asked to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decimal_places.h"
#include "tool_arguments/tool_arguments.h"

namespace board_sim {

struct Options {
    std::string linkPath;                            // empty: no symlink
    std::optional<std::vector<std::uint8_t>> bytes;  // --hex: these bytes, not generated readings
    std::optional<std::string> bytesFile;            // --file: the bytes of this file
    double readingsPerSecond = 4.0;                  // 0: as fast as the line takes them
    std::optional<std::uint64_t> count;              // readings to generate; none: until interrupted
    std::uint32_t seed = 1;
    DecimalPlaces decimalPlaces;
    bool showHelp = false;
    bool showVersion = false;
};

extern const char kUsage[];

// `arguments` are argv without the program name. Throws
// tool_arguments::UsageError, saying what is wrong, when they make no sense;
// a --file is only named here, and read when the board runs.
Options parseOptions(int count, const char* const* arguments);

}  // namespace board_sim

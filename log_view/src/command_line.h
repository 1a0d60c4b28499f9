#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool_arguments/tool_arguments.h"

namespace log_view {

struct Options {
    std::string logPath = "log_fac.txt";
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 8740;
    std::vector<std::string> allowedHosts;  // names besides this machine's, in the order given
    std::string tokenFile;                  // empty: a random token, when one is needed
    std::string trustedProxy;               // empty: none

    bool showHelp = false;
    bool showVersion = false;
};

using tool_arguments::UsageError;

extern const char kUsage[];

// `arguments` are argv without the program name.
Options parseCommandLine(int count, const char* const* arguments);

}  // namespace log_view

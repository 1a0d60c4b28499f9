#pragma once

#include <string>

#include "tool_arguments/tool_arguments.h"

namespace log_plot {

struct Options {
    std::string logPath = "log_fac.txt";
    std::string svgPath = "log_fac.svg";
    bool showHelp = false;
    bool showVersion = false;
};

using tool_arguments::UsageError;

extern const char kUsage[];

// `arguments` are argv without the program name.
Options parseCommandLine(int count, const char* const* arguments);

}  // namespace log_plot

/*
 * Carries the settings from the command line to the program; the defaults here hold for whatever
 * the arguments leave out.
 */
#pragma once

#include <cstdint>
#include <string>

#include "tool_arguments/tool_arguments.h"

struct Options {
    std::string logPath = "log_fac.txt";
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 8740;
    bool showHelp = false;
    bool showVersion = false;
};

using tool_arguments::UsageError;

extern const char kUsage[];

// `arguments` are argv without the program name.
Options parseCommandLine(int count, const char* const* arguments);

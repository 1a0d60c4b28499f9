#pragma once

#include <stdexcept>
#include <string>

namespace log_plot {

struct Options {
    std::string logPath = "log_fac.txt";
    std::string svgPath = "log_fac.svg";
    bool showHelp = false;
    bool showVersion = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char kUsage[];

// `arguments` are argv without the program name.
Options parseCommandLine(int count, const char* const* arguments);

}  // namespace log_plot

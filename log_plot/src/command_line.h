#pragma once

#include <stdexcept>
#include <string>

namespace log_plot {

struct Options {
    std::string log_path = "log_fac.txt";
    std::string svg_path = "log_fac.svg";
    bool show_help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char kUsage[];

// `arguments` are argv without the program name.
Options parse_command_line(int count, const char* const* arguments);

}  // namespace log_plot

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct Options {
    std::string logPath = "log_fac.txt";
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 8740;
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

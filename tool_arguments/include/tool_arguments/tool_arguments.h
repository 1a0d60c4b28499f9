// The command line the tools share: their files, -h/--help, --version,
// "--" before a file whose name starts with a dash, and each tool's own
// options that take a value. A mistake is worded "what: why", the argument at
// fault first: "--port: given twice".
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tool_arguments {

// Wrong usage: the tool says what is wrong, then its usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An option that takes the next argument as its value; `take` may throw
// UsageError for a value that makes no sense. A repeatable one adds each value
// given (a list of names); any other, given twice, is wrong usage.
struct ValueOption {
    std::string_view name;
    std::function<void(std::string_view value)> take;
    bool repeatable = false;
};

struct Arguments {
    std::vector<std::string> files;  // in the order given
    bool showHelp = false;
    bool showVersion = false;
};

// `arguments` are argv without the program name, read in order, so that the
// first thing wrong is the one reported. An option with a value given twice is
// wrong usage, unless it is repeatable.
Arguments parseArguments(int count, const char* const* arguments, const std::vector<ValueOption>& valueOptions = {});

}  // namespace tool_arguments

// log-plot's command line: any arguments are either refused as wrong usage
// or name a log and a chart that the same command line, written plainly
// ("--", then the two names), names again.
//
// Input: the arguments, each ended by a NUL byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "log_plot/command_line.h"

namespace {

std::vector<const char*> pointersTo(const std::vector<std::string>& arguments)
{
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    return pointers;
}

log_plot::Options parse(const std::vector<std::string>& arguments)
{
    const std::vector<const char*> pointers = pointersTo(arguments);
    return log_plot::parseCommandLine(static_cast<int>(pointers.size()), pointers.data());
}

// Where "-h" or "--help" stands as an option, before any "--".
bool asksForHelp(const std::vector<std::string>& arguments)
{
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    return std::find(arguments.begin(), end, "-h") != end || std::find(arguments.begin(), end, "--help") != end;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> arguments = fuzz::argumentsOf(fuzz::asText(data, size));
    log_plot::Options options;
    try {
        options = parse(arguments);
    } catch (const log_plot::UsageError& error) {
        fuzz::require(std::string(error.what()).size() > 0, "a usage error that says nothing");
        return 0;
    }
    fuzz::require(options.showHelp == asksForHelp(arguments), "help shown or not, against what was asked");
    const log_plot::Options plain = parse({"--", options.logPath, options.svgPath});
    fuzz::require(plain.logPath == options.logPath && plain.svgPath == options.svgPath && !plain.showHelp &&
                      !plain.showVersion,
                  "the names read do not read back the same");
    return 0;
}

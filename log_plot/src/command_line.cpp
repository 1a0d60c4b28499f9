#include "command_line.h"

#include <string_view>
#include <vector>

namespace log_plot {

const char kUsage[] = "Usage: log-plot [LOG] [SVG]\n"
                      "Draw a temperature log written by the monitor as an SVG chart.\n"
                      "\n"
                      "  LOG         the log to read (default: log_fac.txt)\n"
                      "  SVG         where to write the chart (default: log_fac.svg)\n"
                      "  -h, --help  show this help and exit\n"
                      "  --version   show the version and exit\n"
                      "\n"
                      "Exit status: 0 chart written, 1 log unreadable or malformed or chart not\n"
                      "written (an existing chart is then left as it was), 2 wrong usage.\n";

namespace {

constexpr std::size_t kMostFileArguments = 2;

bool isOption(std::string_view argument)
{
    return argument.size() > 1 && argument.front() == '-';
}

}  // namespace

Options parseCommandLine(int count, const char* const* arguments)
{
    Options options;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 0; i < count; ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || !isOption(argument)) {
            files.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            options.showHelp = true;
        } else if (argument == "--version") {
            options.showVersion = true;
        } else {
            throw UsageError("unknown option " + std::string(argument));
        }
    }
    if (files.size() > kMostFileArguments) {
        throw UsageError("too many arguments");
    }
    if (!files.empty())
        options.logPath = files[0];
    if (files.size() > 1)
        options.svgPath = files[1];
    return options;
}

}  // namespace log_plot

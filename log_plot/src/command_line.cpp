/*
 * Turns the command line into Options. tool_arguments sorts flags from file arguments, and
 * parseCommandLine then limits the files to two and assigns them by position, the log first and
 * the chart second.
 */
#include "log_plot/command_line.h"

namespace log_plot {

const char kUsage[] = "Usage: log-plot [LOG] [SVG]\n"
                      "Draw a temperature log written by the monitor as an SVG chart.\n"
                      "\n"
                      "  LOG         the log to read (default: log_fac.txt)\n"
                      "  SVG         where to write the chart (default: log_fac.svg)\n"
                      "  -h, --help  show this help and exit\n"
                      "  --version   show the version and exit\n"
                      "  --          what follows is LOG and SVG, even if it begins with -\n"
                      "\n"
                      "Exit status: 0 chart written, 1 log unreadable or malformed or chart not\n"
                      "written (an existing chart is then left as it was), 2 wrong usage.\n";

namespace {

constexpr std::size_t kMostFileArguments = 2;

}  // namespace

Options parseCommandLine(int count, const char* const* arguments)
{
    const tool_arguments::Arguments given = tool_arguments::parseArguments(count, arguments);
    const std::vector<std::string>& files = given.files;
    if (files.size() > kMostFileArguments) {
        // The index is that of the first surplus argument, so the message names the third file
        // given.
        throw UsageError(files[kMostFileArguments] + ": too many arguments (LOG and SVG at most)");
    }
    Options options;
    options.showHelp = given.showHelp;
    options.showVersion = given.showVersion;
    if (!files.empty())
        options.logPath = files[0];
    // A single file argument is the log; the chart then keeps its default name, whatever the log
    // is called.
    if (files.size() > 1)
        options.svgPath = files[1];
    return options;
}

}  // namespace log_plot

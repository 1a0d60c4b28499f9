/*
 * Starts programs in a test's scratch folder and builds the log text they read. Both runners go
 * through runInFolder, so log-plot and the helper tools get the same work folder and time limit.
 */
#include "log_plot_run.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace log_plot_test {

namespace {

ProgramEnd runInFolder(const ScratchDir& folder, const std::string& program, const std::vector<std::string>& arguments)
{
    ProgramStart start;
    start.argv.push_back(program);
    start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
    start.workDir = folder.path();
    return runProgram(start, kProgramTimeoutMs);
}

}  // namespace

ProgramEnd runLogPlot(const ScratchDir& folder, const std::vector<std::string>& arguments)
{
    return runInFolder(folder, LOG_PLOT_EXECUTABLE, arguments);
}

ProgramEnd runTool(const ScratchDir& folder, const std::string& tool, const std::string& debianPackage,
                   const std::vector<std::string>& arguments)
{
    ProgramEnd end = runInFolder(folder, tool, arguments);
    // ADD_FAILURE does not end the test, so the caller still gets the result and its own checks
    // run too.
    if (end.exitStatus == kProgramNotStarted) {
        ADD_FAILURE() << tool << " is needed for this test and is not installed "
                      << "(Debian package " << debianPackage << "): " << end.err;
    }
    return end;
}

// The last line gets a line end too; a test that wants a cut log appends the unfinished part
// itself.
std::string logText(const std::vector<std::string>& lines, const std::string& lineEnd)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + lineEnd;
    }
    return text;
}

std::string readingLines(int temperatureHundredths, int value)
{
    // Room for any two ints, not only for the readings a log holds.
    constexpr std::size_t kRoomForTwoInts = 32;
    char text[kRoomForTwoInts];
    // 2350 and 42 give "23.50" and " 42"; 5 hundredths give "0.05" thanks to the zero padding. The
    // temperature must not be negative, as the remainder would carry a second minus sign.
    std::snprintf(text, sizeof text, "%d.%02d\n%3d\n", temperatureHundredths / 100, temperatureHundredths % 100, value);
    return text;
}

}  // namespace log_plot_test

// log-plot run as a user runs it, inside a test's scratch folder, with the
// shared test kit; and logs in the monitor's format to feed it.
#pragma once

#include <string>
#include <vector>

#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"

namespace log_plot_test {

// Runs the built log-plot inside `folder`. Its output is captured through
// pipes, so the folder holds only what log-plot itself left there.
ProgramEnd runLogPlot(const ScratchDir& folder, const std::vector<std::string>& arguments);

// Runs a helper tool (xmllint, rsvg-convert) inside `folder`; fails the test,
// naming the Debian package to install, when it is not there.
ProgramEnd runTool(const ScratchDir& folder, const std::string& tool, const std::string& debianPackage,
                   const std::vector<std::string>& arguments);

// The lines of a log in the monitor's format, with the given line end.
std::string logText(const std::vector<std::string>& lines, const std::string& lineEnd = "\n");

// One reading as the monitor logs it: "23.50\n" then " 42\n".
std::string readingLines(int temperatureHundredths, int value);

}  // namespace log_plot_test

// log-plot: draws a log written by the monitor as an SVG chart.

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "log_plot/chart_file.h"
#include "log_plot/command_line.h"
#include "log_plot/log_summary.h"
#include "log_plot/svg_chart.h"
#include "log_reading/log_reader.h"
#include "log_reading/number_format.h"
#include "standard_descriptors/standard_descriptors.h"
#include "tool_arguments/program_shell.h"
#include "version/project_version.h"

namespace {

constexpr tool_arguments::Program kProgram = {"log-plot", log_plot::kUsage, kProjectVersion};

// Compares the files themselves, not their names, so a link to the log or another spelling of its
// path is refused too. A chart that does not exist yet only sets `error`, which is left unread,
// and counts as a different file.
void refuseToOverwriteLog(const log_plot::Options& options)
{
    std::error_code error;
    if (std::filesystem::equivalent(std::filesystem::u8path(options.logPath), std::filesystem::u8path(options.svgPath),
                                    error)) {
        throw std::runtime_error(options.svgPath + ": is the log itself; give the chart another name");
    }
}

void plot(const log_plot::Options& options)
{
    refuseToOverwriteLog(options);
    const log_plot::LogSummary log = log_plot::summarizeLog(options.logPath, log_plot::kChartColumns);
    for (const std::string& notice : log_plot::leftOutNotices(options.logPath, log)) {
        std::cerr << kProgram.name << ": " << notice << '\n';
    }
    log_plot::writeFileWhole(options.svgPath, log_plot::renderChart(log, options.logPath));
    std::cout << kProgram.name << ": chart of " << log_reading::readingsPhrase(log.readingCount) << " written to "
              << options.svgPath << '\n';
}

}  // namespace

int main(int argc, char* argv[])
{
    // Before the log and the chart are opened, so that neither can take the
    // number of a closed standard stream and get its messages.
    if (!openMissingStandardDescriptors()) {
        return EXIT_FAILURE;
    }
    return tool_arguments::toolMain(kProgram, argc, argv, log_plot::parseCommandLine, plot);
}

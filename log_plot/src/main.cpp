// log-plot: draws a log written by the monitor as an SVG chart.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

#include "chart_file.h"
#include "command_line.h"
#include "log_reader.h"
#include "number_format.h"
#include "svg_chart.h"

namespace {

constexpr int kExitWrongUsage = 2;
constexpr char kProgramName[] = "log-plot";

void refuse_to_overwrite_log(const log_plot::Options& options)
{
    std::error_code error;
    if (std::filesystem::equivalent(options.log_path, options.svg_path, error)) {
        throw std::runtime_error(options.svg_path + ": is the log itself; give the chart another name");
    }
}

void plot(const log_plot::Options& options)
{
    refuse_to_overwrite_log(options);
    const log_plot::TemperatureLog log = log_plot::read_log(options.log_path);
    log_plot::write_file_whole(options.svg_path, log_plot::render_chart(log, options.log_path));
    std::cout << kProgramName << ": chart of " << log_plot::readings_phrase(log.temperatures.size()) << " written to "
              << options.svg_path << '\n';
}

}  // namespace

int main(int argc, char* argv[])
{
    log_plot::Options options;
    try {
        options = log_plot::parse_command_line(argc - 1, argv + 1);
    } catch (const log_plot::UsageError& error) {
        std::cerr << kProgramName << ": " << error.what() << "\n\n" << log_plot::kUsage;
        return kExitWrongUsage;
    }
    if (options.show_help) {
        std::cout << log_plot::kUsage;
        return EXIT_SUCCESS;
    }
    try {
        plot(options);
    } catch (const std::exception& error) {
        std::cerr << kProgramName << ": " << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

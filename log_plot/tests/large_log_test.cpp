// A million readings still make a small chart that shows their extremes.
// How long it takes is printed, not tested: machines differ too much.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>

#include "chart_inspection.h"
#include "log_plot_run.h"

namespace log_plot_test {
namespace {

constexpr int kReadings = 1'000'000;
// Two series, at most two points per pixel column of the chart each, plus
// axes and labels: far below this whatever the number of readings.
constexpr std::uintmax_t kMostChartBytes = std::uintmax_t{64} * 1024;
constexpr std::size_t kMostPointsPerSeries = std::size_t{2} * 960;
constexpr double kPositionTolerance = 0.15;
constexpr bool kAlongY = false;

// Readings alternate 20.00 and 22.00, except one at 0.00 and one spike at
// 16383.00, which a chart that merely skipped readings would lose.
constexpr int kDipReading = 250'000;
constexpr int kSpikeReading = 500'001;
constexpr int kMaxValue = 255;

int temperatureOf(int reading)
{
    if (reading == kDipReading)
        return 0;
    if (reading == kSpikeReading)
        return 1'638'300;
    return reading % 2 == 0 ? 2000 : 2200;
}

std::string millionReadingLog()
{
    std::string log;
    log.reserve(static_cast<std::size_t>(kReadings) * sizeof("20.00\n255\n"));
    for (int reading = 0; reading < kReadings; ++reading) {
        log += readingLines(temperatureOf(reading), reading % (kMaxValue + 1));
    }
    return log;
}

std::pair<double, double> lowestAndHighestY(const std::vector<ChartPoint>& points)
{
    const auto [top, bottom] = std::minmax_element(points.begin(), points.end(),
                                                   [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
    return {bottom->y, top->y};
}

TEST(LargeLog, MillionReadingsMakeABoundedChartThatKeepsTheExtremes)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("log_fac.txt"), millionReadingLog());

    const auto start = std::chrono::steady_clock::now();
    const ProgramEnd result = runLogPlot(workspace, {});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const auto bytes = std::filesystem::file_size(workspace.file("log_fac.svg"));
    std::cout << "log-plot drew " << kReadings << " readings in " << took.count() << " s into " << bytes << " bytes\n";

    EXPECT_LE(bytes, kMostChartBytes);
    const std::string svg = readWholeFile(workspace.file("log_fac.svg"));
    EXPECT_EQ(chartTitle(svg), "Temperature log: 1,000,000 readings, min 0.00, mean 21.02, max 16383.00");

    const auto temperatures = series(svg, "temperature-series");
    const auto values = series(svg, "value-series");
    EXPECT_LE(temperatures.size(), kMostPointsPerSeries);
    EXPECT_LE(values.size(), kMostPointsPerSeries);
    EXPECT_TRUE(markers(svg, "temperature-marker").empty()) << "no dot per reading";

    const auto temperatureAxis = labels(svg, "temperature-label");
    const auto [coldest_y, hottest_y] = lowestAndHighestY(temperatures);
    EXPECT_NEAR(coldest_y, axisPosition(temperatureAxis, 0, kAlongY), kPositionTolerance);
    EXPECT_NEAR(hottest_y, axisPosition(temperatureAxis, 16383, kAlongY), kPositionTolerance);

    const auto valueAxis = labels(svg, "value-label");
    const auto [lowest_value_y, highest_value_y] = lowestAndHighestY(values);
    EXPECT_NEAR(lowest_value_y, axisPosition(valueAxis, 0, kAlongY), kPositionTolerance);
    EXPECT_NEAR(highest_value_y, axisPosition(valueAxis, kMaxValue, kAlongY), kPositionTolerance);
}

}  // namespace
}  // namespace log_plot_test

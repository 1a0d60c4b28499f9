// What the chart of a log shows: the readings where the axes say they are,
// the labels, the title's figures, whatever the log's line ends.

#include <filesystem>
#include <gtest/gtest.h>

#include "chart_inspection.h"
#include "log_plot_run.h"

namespace log_plot_test {
namespace {

// Positions are written to a tenth of a pixel; an axis read back from two
// rounded labels adds as much again.
constexpr double kPositionTolerance = 0.15;
// Last argument of axisPosition: reading numbers are looked up along x, temperatures and values
// along y.
constexpr bool kAlongX = true;
constexpr bool kAlongY = false;

struct Reading {
    double temperature;
    int value;
};

// Temperature and value lines alternate, and values are padded to three characters. The
// temperatures add up to 111.50, which over 5 readings gives the mean of 22.30 the titles show.
const std::vector<std::string> kSmallLog = {"20.00", "  0",   "22.00", "255",   "25.00",
                                            "128",   "21.50", "  7",   "23.00", " 42"};
// The same log as numbers, pair by pair; a change to one list must be made in the other.
const std::vector<Reading> kSmallLogReadings = {{20.00, 0}, {22.00, 255}, {25.00, 128}, {21.50, 7}, {23.00, 42}};

// Both names are relative, so the program has to run inside the workspace. The result goes back to
// the test, which checks the exit status before it reads the chart.
ProgramEnd plot(const ScratchDir& workspace, const std::string& log)
{
    writeWholeFile(workspace.file("log_fac.txt"), log);
    return runLogPlot(workspace, {"log_fac.txt", "chart.svg"});
}

// Expected positions are worked out from the labels in the same chart, not from fixed pixels, so
// the layout can change without breaking this test as long as labels and points move together.
TEST(ChartContents, SmallLogPutsEachReadingWhereItsAxesSay)
{
    ScratchDir workspace;
    ASSERT_EQ(plot(workspace, logText(kSmallLog)).exitStatus, 0);
    const std::string svg = readWholeFile(workspace.file("chart.svg"));

    EXPECT_EQ(chartTitle(svg), "Temperature log: 5 readings, min 20.00, mean 22.30, max 25.00");
    EXPECT_EQ(labelTexts(svg, "reading-label"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(labelTexts(svg, "temperature-label"), (std::vector<std::string>{"20", "21", "22", "23", "24", "25"}));
    // The labels stop at 250 although the second reading is 255, so that point lies beyond the
    // last label.
    EXPECT_EQ(labelTexts(svg, "value-label"), (std::vector<std::string>{"0", "50", "100", "150", "200", "250"}));

    const auto readingAxis = labels(svg, "reading-label");
    const auto temperatureAxis = labels(svg, "temperature-label");
    const auto valueAxis = labels(svg, "value-label");
    const auto temperatures = series(svg, "temperature-series");
    const auto values = series(svg, "value-series");
    // Both sizes must match before the loop indexes the series by reading.
    ASSERT_EQ(temperatures.size(), kSmallLogReadings.size());
    ASSERT_EQ(values.size(), kSmallLogReadings.size());
    for (std::size_t i = 0; i < kSmallLogReadings.size(); ++i) {
        SCOPED_TRACE("reading " + std::to_string(i + 1));
        // Readings are numbered from 1, while the series are indexed from 0.
        const double x = axisPosition(readingAxis, static_cast<double>(i + 1), kAlongX);
        EXPECT_NEAR(temperatures[i].x, x, kPositionTolerance);
        EXPECT_NEAR(values[i].x, x, kPositionTolerance);
        EXPECT_NEAR(temperatures[i].y, axisPosition(temperatureAxis, kSmallLogReadings[i].temperature, kAlongY),
                    kPositionTolerance);
        EXPECT_NEAR(values[i].y, axisPosition(valueAxis, kSmallLogReadings[i].value, kAlongY), kPositionTolerance);
    }
}

TEST(ChartContents, TemperatureLabelsStepByOneTwoOrFiveAndShowTheDecimalsTheyNeed)
{
    struct Case {
        std::vector<std::string> log;
        std::vector<std::string> temperatureLabels;
    };
    // The first log spans 6 hundredths and steps by 1; the second spans 35 and steps by 5, so both
    // need two decimals. The third spans 105 and steps by 20, which needs one decimal and widens
    // the low end from 19.95 to 19.8. The fourth steps by 5000 whole degrees, needs no decimals
    // and reaches up to 20000.
    const std::vector<Case> cases = {
        {{"23.41", " 10", "23.47", " 20"}, {"23.41", "23.42", "23.43", "23.44", "23.45", "23.46", "23.47"}},
        {{"19.95", " 10", "20.30", " 20"}, {"19.95", "20.00", "20.05", "20.10", "20.15", "20.20", "20.25", "20.30"}},
        {{"19.95", " 10", "21.00", " 20"}, {"19.8", "20.0", "20.2", "20.4", "20.6", "20.8", "21.0"}},
        {{"0.00", "  0", "16383.00", "255"}, {"0", "5000", "10000", "15000", "20000"}},
        // A flat temperature still gets an axis around it.
        {{"23.50", " 10", "23.50", " 10"}, {"22.5", "23.0", "23.5", "24.0", "24.5"}},
    };
    for (const Case& c : cases) {
        // Elements 0 and 2 are the two temperature lines; 1 and 3 are their values.
        SCOPED_TRACE(c.log[0] + " and " + c.log[2]);
        ScratchDir workspace;
        ASSERT_EQ(plot(workspace, logText(c.log)).exitStatus, 0);
        EXPECT_EQ(labelTexts(readWholeFile(workspace.file("chart.svg")), "temperature-label"), c.temperatureLabels);
    }
}

TEST(ChartContents, ThousandsOfReadingsGetRoundReadingLabels)
{
    std::vector<std::string> log;
    // Each pass adds one reading of two lines, 5000 lines in all. The first label is 500 rather
    // than 1 because ticks are multiples of the step.
    for (int i = 0; i < 2500; ++i) {
        log.insert(log.end(), {"21.00", " 99"});
    }
    ScratchDir workspace;
    ASSERT_EQ(plot(workspace, logText(log)).exitStatus, 0);
    const std::string svg = readWholeFile(workspace.file("chart.svg"));
    EXPECT_EQ(labelTexts(svg, "reading-label"), (std::vector<std::string>{"500", "1,000", "1,500", "2,000", "2,500"}));
    EXPECT_EQ(chartTitle(svg), "Temperature log: 2,500 readings, min 21.00, mean 21.00, max 21.00");
}

// A run that ended between a temperature line and its value line: that
// temperature is half a reading, left out as log-view leaves it out, and
// standard error says so.
TEST(ChartContents, LastTemperatureWithoutItsValueIsLeftOutAndSaidSo)
{
    const std::vector<std::string> fullReadings = {"20.00", " 10", "21.00", " 20", "22.00", " 30"};
    struct Case {
        const char* name;
        std::string log;
    };
    // The cases differ only in how the last line ends, and all must give the same message and
    // chart.
    const std::vector<Case> cases = {
        {"line end after it", logText(fullReadings) + "23.00\n"},
        {"no line end after it", logText(fullReadings) + "23.00"},
        {"Windows line ends", logText(fullReadings, "\r\n") + "23.00\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir workspace;
        const ProgramEnd result = plot(workspace, c.log);
        ASSERT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "log-plot: log_fac.txt:7: the last temperature has no value line after it (the run "
                              "ended inside that reading) and is left out: \"23.00\"\n");
        const std::string svg = readWholeFile(workspace.file("chart.svg"));
        // Counting the 23.00 would raise the mean to 21.50 and the maximum to 23.00.
        EXPECT_EQ(chartTitle(svg), "Temperature log: 3 readings, min 20.00, mean 21.00, max 22.00");
        const auto temperatures = series(svg, "temperature-series");
        ASSERT_EQ(temperatures.size(), 3u);
        // The last point must sit at reading 3, so the dropped temperature leaves no point behind.
        EXPECT_NEAR(temperatures.back().x, axisPosition(labels(svg, "reading-label"), 3, kAlongX), kPositionTolerance);
        EXPECT_EQ(series(svg, "value-series").size(), 3u);
    }
}

// A single point gives a line no length to show, so each series is looked for as a marker instead.
// The title also has to say "reading" in the singular.
TEST(ChartContents, LoneReadingIsADotAboveItsReadingNumber)
{
    ScratchDir workspace;
    ASSERT_EQ(plot(workspace, logText({"23.50", " 42"})).exitStatus, 0);
    const std::string svg = readWholeFile(workspace.file("chart.svg"));
    EXPECT_EQ(chartTitle(svg), "Temperature log: 1 reading, min 23.50, mean 23.50, max 23.50");
    const auto readingAxis = labels(svg, "reading-label");
    // One label fixes a position but no scale, so x is compared with that label directly instead
    // of through axisPosition.
    ASSERT_EQ(labelTexts(svg, "reading-label"), std::vector<std::string>{"1"});
    const auto temperatureDots = markers(svg, "temperature-marker");
    const auto valueDots = markers(svg, "value-marker");
    ASSERT_EQ(temperatureDots.size(), 1u);
    ASSERT_EQ(valueDots.size(), 1u);
    EXPECT_NEAR(temperatureDots[0].x, readingAxis[0].x, kPositionTolerance);
    EXPECT_NEAR(valueDots[0].x, readingAxis[0].x, kPositionTolerance);
    EXPECT_NEAR(temperatureDots[0].y, axisPosition(labels(svg, "temperature-label"), 23.5, kAlongY),
                kPositionTolerance);
    EXPECT_NEAR(valueDots[0].y, axisPosition(labels(svg, "value-label"), 42, kAlongY), kPositionTolerance);
}

// Each log gets its own folder but the same file name, because the subtitle shows that name and
// would otherwise differ. The charts are then compared as whole files.
TEST(ChartContents, WindowsLineEndsGiveTheSameChart)
{
    ScratchDir unixLog;
    ScratchDir windowsLog;
    ASSERT_EQ(plot(unixLog, logText(kSmallLog, "\n")).exitStatus, 0);
    ASSERT_EQ(plot(windowsLog, logText(kSmallLog, "\r\n")).exitStatus, 0);
    EXPECT_EQ(readWholeFile(windowsLog.file("chart.svg")), readWholeFile(unixLog.file("chart.svg")));
}

// An empty log counts as success: the chart is still written, with a note in place of both series.
TEST(ChartContents, EmptyLogGivesAChartSayingThereAreNoReadings)
{
    ScratchDir workspace;
    const ProgramEnd result = plot(workspace, "");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "log-plot: chart of 0 readings written to chart.svg\n");
    const std::string svg = readWholeFile(workspace.file("chart.svg"));
    EXPECT_EQ(chartTitle(svg), "Temperature log: no readings");
    EXPECT_EQ(labelTexts(svg, "empty-note"), (std::vector<std::string>{"There are no readings in this log."}));
    EXPECT_FALSE(hasSeries(svg, "temperature-series"));
    EXPECT_FALSE(hasSeries(svg, "value-series"));
}

TEST(ChartContents, WithoutArgumentsReadsLogFacTxtAndWritesLogFacSvg)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("log_fac.txt"), logText(kSmallLog));
    const ProgramEnd result = runLogPlot(workspace, {});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "log-plot: chart of 5 readings written to log_fac.svg\n");
    EXPECT_EQ(result.err, "");
    // The exact set of names also shows that no temporary file stays behind.
    EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"log_fac.txt", "log_fac.svg"}));
    EXPECT_EQ(labelTexts(readWholeFile(workspace.file("log_fac.svg")), "subtitle"),
              (std::vector<std::string>{"log_fac.txt"}));
}

TEST(ChartContents, NamesOutsideAsciiAreShownAndOpenedAsThemselves)
{
    struct Case {
        std::string folder;
        std::string chart;
    };
    // The first case uses a letter found in Latin-1, the second has letters outside it as well as
    // spaces, so a conversion through a narrower character set would show up.
    const Case cases[] = {{"données", "température.svg"}, {"Măsurători ș ț", "grafic ă.svg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ScratchDir workspace;
        std::filesystem::create_directory(workspace.file(c.folder));
        const std::string log = c.folder + "/température.txt";
        const std::string chart = c.folder + "/" + c.chart;
        writeWholeFile(workspace.file(log), logText(kSmallLog));
        const ProgramEnd result = runLogPlot(workspace, {log, chart});
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.out, "log-plot: chart of 5 readings written to " + chart + "\n");
        // The subtitle must carry the path as given, folder included, in the same UTF-8 bytes.
        EXPECT_EQ(labelTexts(readWholeFile(workspace.file(chart)), "subtitle"), (std::vector<std::string>{log}));
    }
}

TEST(ChartContents, NewChartReplacesAnOldOne)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("chart.svg"), "an old chart");
    ASSERT_EQ(plot(workspace, logText(kSmallLog)).exitStatus, 0);
    EXPECT_EQ(chartTitle(readWholeFile(workspace.file("chart.svg"))),
              "Temperature log: 5 readings, min 20.00, mean 22.30, max 25.00");
    // The old chart is replaced under its own name, with no backup or temporary copy left beside
    // it.
    EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"log_fac.txt", "chart.svg"}));
}

}  // namespace
}  // namespace log_plot_test

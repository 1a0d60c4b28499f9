// The chart is well-formed XML and an SVG renderer draws it: xmllint
// (Debian libxml2-utils) checks the one, rsvg-convert (librsvg2-bin) the other.

#include <gtest/gtest.h>

#include "chart_inspection.h"
#include "log_plot_run.h"

namespace log_plot_test {
namespace {

// In pixels. rsvg-convert is given no size below, so the PNG shows the size the chart itself asks
// for.
constexpr unsigned kChartWidth = 960;
constexpr unsigned kChartHeight = 540;

// A saw tooth in both series, enough readings to be drawn per pixel column.
std::string manyReadings(int count)
{
    // In hundredths of a degree, as readingLines takes them: temperatures climb from 20.00 to
    // 28.99 and fall back every 900 readings, while the values wrap from 255 to 0 every 256, so
    // the two series do not turn at the same places.
    constexpr int kLowest = 2000;
    constexpr int kTooth = 900;
    constexpr int kValues = 256;
    std::string log;
    for (int i = 0; i < count; ++i) {
        log += readingLines(kLowest + i % kTooth, i % kValues);
    }
    return log;
}

// logName serves both as the file's name in the scratch folder and as the argument given to
// log-plot; name only labels a failure.
struct Case {
    const char* name;
    std::string logName;
    std::string log;
};

// The first five cases vary the log's contents. The others keep a single reading and vary the file
// name, which the chart shows as text, so bytes that XML does not allow must not reach the SVG
// unchanged. A file name can hold neither a slash nor a NUL, so new cases must avoid both.
const std::vector<Case> kLogs = {
    {"a few readings", "log_fac.txt", logText({"20.00", " 10", "25.00", "200", "22.50"})},
    {"no readings", "log_fac.txt", ""},
    {"one reading", "log_fac.txt", logText({"23.50", " 42"})},
    {"Windows line ends", "log_fac.txt", logText({"20.00", " 10", "21.00", " 20"}, "\r\n")},
    {"more readings than pixel columns", "log_fac.txt", manyReadings(5000)},
    {"a name with markup and stray bytes", "a&b <c> \"d\" \xff\xfe.txt", logText({"20.00", " 10"})},
    {"a name in UTF-8", "température.txt", logText({"20.00", " 10"})},
    {"a name with every plane of UTF-8",
     "\x7f \xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xef\xbf\xbd "
     "\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf.txt",
     logText({"20.00", " 10"})},
    {"a name with overlong forms", "\xc0\xaf \xc1\xbf \xe0\x80\x80 \xe0\x9f\xbf \xf0\x80\x80\x80 \xf0\x8f\xbf\xbf.txt",
     logText({"20.00", " 10"})},
    {"a name with encoded surrogates", "\xed\xa0\x80 \xed\xbf\xbf \xed\xa0\xbd\xed\xb8\x80.txt",
     logText({"20.00", " 10"})},
    {"a name past U+10FFFF", "\xf4\x90\x80\x80 \xf5\x80\x80\x80 \xf7\xbf\xbf\xbf \xf8\x88\x80\x80\x80.txt",
     logText({"20.00", " 10"})},
    {"a name with characters XML forbids", "\x01\x08\x0b\x0c\x1f \t \r \xef\xbf\xbe \xef\xbf\xbf.txt",
     logText({"20.00", " 10"})},
    {"a name with cut sequences", "\xc3 \xe2\x82 \xf0\x9f\x98 end\xe2\x82", logText({"20.00", " 10"})},
    {"a name that ends a CDATA section", "]]> --> <!-- ?> &#0; &amp.txt", logText({"20.00", " 10"})},
};

TEST(ChartRenders, IsWellFormedXmlAndRendersToPng)
{
    for (const Case& c : kLogs) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a chart.svg or chart.png from the case before cannot
        // stand in for one that was not written.
        ScratchDir workspace;
        writeWholeFile(workspace.file(c.logName), c.log);
        const ProgramEnd plotted = runLogPlot(workspace, {c.logName, "chart.svg"});
        // Stops the whole test, later cases included, since the two tools have nothing to work on
        // without a chart.
        ASSERT_EQ(plotted.exitStatus, 0) << plotted.err;

        const ProgramEnd checked = runTool(workspace, "xmllint", "libxml2-utils", {"--noout", "chart.svg"});
        EXPECT_EQ(checked.exitStatus, 0) << checked.err;
        // A tool can print a warning and still exit with 0, so silence is required as well.
        EXPECT_EQ(checked.err, "");

        const ProgramEnd rendered =
            runTool(workspace, "rsvg-convert", "librsvg2-bin", {"--format=png", "--output=chart.png", "chart.svg"});
        EXPECT_EQ(rendered.exitStatus, 0) << rendered.err;
        // Contents that are no PNG come back as 0 x 0 and fail both comparisons below.
        const PngSize size = pngSize(readWholeFile(workspace.file("chart.png")));
        EXPECT_EQ(size.width, kChartWidth);
        EXPECT_EQ(size.height, kChartHeight);
    }
}

}  // namespace
}  // namespace log_plot_test

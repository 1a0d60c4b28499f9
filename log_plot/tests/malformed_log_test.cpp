// A log log-plot cannot draw: one clear message naming the file and line,
// exit status 1, and no chart, not even a half-written one.

#include <filesystem>
#include <gtest/gtest.h>

#include "log_plot_run.h"

namespace log_plot_test {
namespace {

// Every run in these tests must end with this status, whether the log's contents or the files
// named on the command line are at fault.
constexpr int kFailure = 1;

const std::string kThreeReadings = logText({"20.00", " 10", "21.00", " 20", "22.00", " 30"});

struct Case {
    const char* name;
    std::string log;
    // Without the "log-plot: " in front and the line end after it, which the test adds.
    std::string message;
};

// The expected messages are raw strings: a tab in the log is one byte, but \x09 in its message is
// four characters of text. Several cases sit just past a limit: 16383.01 is one hundredth above
// the highest temperature, 256 one above the highest value, and " 255" holds a valid number in
// four characters instead of three. Of the 100 x's only 60 are quoted, then "..." after the
// closing quote.
const std::vector<Case> kMalformedLogs = {
    {"text", kThreeReadings + "abc\n", R"(log_fac.txt:7: not a reading line: "abc")"},
    {"text in a Windows log", logText({"20.00", " 10", "abc"}, "\r\n"), R"(log_fac.txt:3: not a reading line: "abc")"},
    {"empty line", logText({"20.00", " 10", "", "21.00", " 20"}), R"(log_fac.txt:3: not a reading line: "")"},
    {"one decimal", "23.5\n", R"(log_fac.txt:1: not a reading line: "23.5")"},
    {"three decimals", "23.500\n", R"(log_fac.txt:1: not a reading line: "23.500")"},
    {"negative temperature", "-1.00\n", R"(log_fac.txt:1: not a reading line: "-1.00")"},
    {"value not right-aligned", "20.00\n7  \n", R"(log_fac.txt:2: not a reading line: "7  ")"},
    {"value wider than its field", "20.00\n 255\n", R"(log_fac.txt:2: not a reading line: " 255")"},
    {"control characters", "20.00\n\t42\x01\n", R"(log_fac.txt:2: not a reading line: "\x0942\x01")"},
    {"a long binary line", std::string(100, 'x') + "\n",
     R"(log_fac.txt:1: not a reading line: ")" + std::string(60, 'x') + R"("...)"},
    {"value where a temperature belongs", kThreeReadings + " 42\n20.00\n",
     R"(log_fac.txt:7: expected a temperature line, found a value: " 42")"},
    {"NUL bytes amid a line", "20.00\n 1" + std::string(2, '\0') + "0\n",
     R"(log_fac.txt:2: not a reading line: " 1\x00\x000")"},
    {"value line missing", logText({"20.00", " 10", "21.00", "22.00", " 30"}),
     R"(log_fac.txt:4: expected a value line after the temperature, found: "22.00")"},
    {"temperature too high", "16383.01\n  7\n",
     R"(log_fac.txt:1: temperature out of range 0.00..16383.00: "16383.01")"},
    {"temperature far too high", "99999999999999999999.00\n",
     R"(log_fac.txt:1: temperature out of range 0.00..16383.00: "99999999999999999999.00")"},
    {"value too high", "20.00\n256\n", R"(log_fac.txt:2: value out of range 0..255: "256")"},
};

// Run with no arguments, so log-plot finds log_fac.txt by itself and its messages name it so.
TEST(MalformedLog, FailsNamingFileAndLineAndWritesNoChart)
{
    for (const Case& c : kMalformedLogs) {
        SCOPED_TRACE(c.name);
        ScratchDir workspace;
        writeWholeFile(workspace.file("log_fac.txt"), c.log);
        const ProgramEnd result = runLogPlot(workspace, {});
        EXPECT_EQ(result.exitStatus, kFailure);
        EXPECT_EQ(result.err, "log-plot: " + c.message + "\n");
        EXPECT_EQ(result.out, "");
        // Comparing the whole folder catches a temporary file left behind as well as a chart.
        EXPECT_EQ(workspace.fileNames(), std::set<std::string>{"log_fac.txt"});
    }
}

TEST(MalformedLog, LeavesAnEarlierChartAsItWas)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("log_fac.txt"), kThreeReadings + "abc\n");
    writeWholeFile(workspace.file("log_fac.svg"), "the chart of an earlier run");
    EXPECT_EQ(runLogPlot(workspace, {}).exitStatus, kFailure);
    EXPECT_EQ(readWholeFile(workspace.file("log_fac.svg")), "the chart of an earlier run");
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"log_fac.txt", "log_fac.svg"}));
}

TEST(UnusableFiles, FailWithAMessageAndNoChart)
{
    struct FileCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    };
    // "log_fac.txt/log.txt" treats a regular file as a folder. "./log_fac.txt" is the log spelled
    // another way, so comparing the two names as text would not notice the clash.
    const std::vector<FileCase> cases = {
        {"log missing", {"missing.txt", "chart.svg"}, "missing.txt: cannot open the log: No such file or directory"},
        {"log under a file",
         {"log_fac.txt/log.txt", "chart.svg"},
         "log_fac.txt/log.txt: cannot open the log: Not a directory"},
        {"log a link to itself", {"loop", "chart.svg"}, "loop: cannot open the log: Too many levels of symbolic links"},
        {"log is a folder", {"folder", "chart.svg"}, "folder: is a folder, not a log"},
        {"chart in a missing folder",
         {"log_fac.txt", "nowhere/chart.svg"},
         "nowhere/chart.svg: cannot write the chart"},
        {"chart over the log",
         {"log_fac.txt", "./log_fac.txt"},
         "./log_fac.txt: is the log itself; give the chart another name"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir workspace;
        writeWholeFile(workspace.file("log_fac.txt"), kThreeReadings);
        std::filesystem::create_directory(workspace.file("folder"));
        // A relative link target is resolved from the link's own folder, so this link leads back
        // to itself.
        std::filesystem::create_symlink("loop", workspace.file("loop"));
        const ProgramEnd result = runLogPlot(workspace, c.arguments);
        EXPECT_EQ(result.exitStatus, kFailure);
        EXPECT_EQ(result.err, "log-plot: " + c.message + "\n");
        EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"folder", "log_fac.txt", "loop"}));
        // Matters most when the chart is aimed at the log: the readings must survive the refusal.
        EXPECT_EQ(readWholeFile(workspace.file("log_fac.txt")), kThreeReadings);
    }
}

// A folder already holds the chart's name, and a file cannot be renamed over a folder, so the
// failure comes at the last step.
TEST(UnusableFiles, ChartThatCannotBeMovedIntoPlaceLeavesNoTemporaryFile)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("log_fac.txt"), kThreeReadings);
    std::filesystem::create_directory(workspace.file("chart.svg"));
    const ProgramEnd result = runLogPlot(workspace, {"log_fac.txt", "chart.svg"});
    EXPECT_EQ(result.exitStatus, kFailure);
    // rfind from position 0 can match only at the start, giving 0 for this prefix and npos
    // otherwise; the system's reason after it is left open.
    EXPECT_EQ(result.err.rfind("log-plot: chart.svg: cannot write the chart: ", 0), 0u) << result.err;
    EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"chart.svg", "log_fac.txt"}));
}

}  // namespace
}  // namespace log_plot_test

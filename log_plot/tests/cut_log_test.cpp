// A log whose last line has no line end, as a full disk or a killed writer
// leaves it: everything before that line is drawn, standard error says the
// line was cut and left out, and the run succeeds. A bad line that has its
// line end is still an error (malformed_log_test).

#include <gtest/gtest.h>

#include "chart_inspection.h"
#include "log_plot_run.h"
#include "test_support/scratch_dir.h"

namespace log_plot_test {
namespace {

const std::string kThreeReadings = logText({"20.00", " 10", "21.00", " 20", "22.00", " 30"});

std::string cutNotice(int lineNumber, const std::string& quotedLine)
{
    return "log-plot: log_fac.txt:" + std::to_string(lineNumber) +
           ": the last line has no line end (the log was cut short there) and is left out: " + quotedLine + "\n";
}

struct CutCase {
    const char* name;
    std::string log;
    std::string notice;  // on standard error
    std::string title;   // of the chart
};

TEST(CutLog, DrawsEverythingBeforeTheCutLineAndSaysItWasLeftOut)
{
    const std::string threeReadingsTitle = "Temperature log: 3 readings, min 20.00, mean 21.00, max 22.00";
    const CutCase cases[] = {
        {"a temperature cut in its decimals", kThreeReadings + "123.4", cutNotice(7, R"("123.4")"), threeReadingsTitle},
        {"a temperature cut at its point", kThreeReadings + "23.", cutNotice(7, R"("23.")"), threeReadingsTitle},
        {"a temperature cut to three digits", kThreeReadings + "123", cutNotice(7, R"("123")"), threeReadingsTitle},
        {"a temperature cut to one digit", kThreeReadings + "2", cutNotice(7, R"("2")"), threeReadingsTitle},
        {"a value cut short", kThreeReadings + "23.00\n 4", cutNotice(8, R"(" 4")"),
         "Temperature log: 4 readings, min 20.00, mean 21.50, max 23.00"},
        {"a Windows log cut in a line", logText({"20.00", " 10", "21.00", " 20", "22.00", " 30"}, "\r\n") + "2",
         cutNotice(7, R"("2")"), threeReadingsTitle},
        {"text where the writing stopped", kThreeReadings + "abc", cutNotice(7, R"("abc")"), threeReadingsTitle},
        {"zeros where the writing stopped", kThreeReadings + std::string(5, '\0'),
         cutNotice(7, R"("\x00\x00\x00\x00\x00")"), threeReadingsTitle},
        {"nothing but a cut line", "23.4", cutNotice(1, R"("23.4")"), "Temperature log: no readings"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir workspace;
        writeWholeFile(workspace.file("log_fac.txt"), c.log);
        const ProgramEnd result = runLogPlot(workspace, {"log_fac.txt", "chart.svg"});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, c.notice);
        EXPECT_EQ(chartTitle(readWholeFile(workspace.file("chart.svg"))), c.title);
    }
}

TEST(CutLog, ABadLineBeforeTheCutOneIsStillAnError)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("log_fac.txt"), kThreeReadings + "abc\n23.4");
    const ProgramEnd result = runLogPlot(workspace, {});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "log-plot: log_fac.txt:7: not a reading line: \"abc\"\n");
    EXPECT_EQ(workspace.fileNames(), std::set<std::string>{"log_fac.txt"});
}

}  // namespace
}  // namespace log_plot_test

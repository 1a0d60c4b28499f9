// A log whose last line has no line end, as a full disk or a killed writer
// leaves it, or whose ends hold what is no reading (a reading begun and never
// finished, NUL bytes a crash left): everything else is drawn, standard error
// says what was left out, and the run succeeds. A bad line that has its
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

std::string loneTemperatureNotice(int lineNumber, const std::string& temperature)
{
    return "log-plot: log_fac.txt:" + std::to_string(lineNumber) +
           ": the last temperature has no value line after it (the run ended inside that reading) and is left out: "
           "\"" +
           temperature + "\"\n";
}

std::string nulNotice(const std::string& count)
{
    return "log-plot: log_fac.txt: " + count +
           " NUL bytes, a hole in the file where its writing was lost (a crash, a power cut), are left out\n";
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
        {"a value cut short", kThreeReadings + "23.00\n 4", loneTemperatureNotice(7, "23.00") + cutNotice(8, R"(" 4")"),
         threeReadingsTitle},
        {"a Windows log cut in a line", logText({"20.00", " 10", "21.00", " 20", "22.00", " 30"}, "\r\n") + "2",
         cutNotice(7, R"("2")"), threeReadingsTitle},
        {"text where the writing stopped", kThreeReadings + "abc", cutNotice(7, R"("abc")"), threeReadingsTitle},
        {"zeros where the writing stopped", kThreeReadings + std::string(5, '\0'), nulNotice("5"), threeReadingsTitle},
        {"a cut line, then zeros", kThreeReadings + "23.4" + std::string(300, '\0'),
         nulNotice("300") + cutNotice(7, R"("23.4")"), threeReadingsTitle},
        {"a value line with no temperature before it", " 42\n" + kThreeReadings,
         "log-plot: log_fac.txt:1: the log starts with a value line, the rest of a reading whose temperature line "
         "was emptied away, and it is left out: \" 42\"\n",
         threeReadingsTitle},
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

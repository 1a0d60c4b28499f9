// log-plot.exe, the Windows program, run under Wine on a log in a folder
// named with characters outside the ANSI code page, its chart written beside
// it under such a name too (wine_run.h).
#include <filesystem>
#include <gtest/gtest.h>

#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"
#include "wine_run.h"

namespace {

// Generous: Wine starts a program in about a second, more on a loaded machine.
constexpr int kRunWaitMs = 60'000;

class LogPlotExe : public UnderWine {};

TEST_F(LogPlotExe, ChartsALogInAFolderNamedOutsideTheAnsiCodePage)
{
    ScratchDir work;
    const std::string folder = "Măsurători ș ț";
    const std::string log = folder + "/log_fac.txt";
    const std::string chart = folder + "/grafic ș ț.svg";
    std::filesystem::create_directory(work.file(folder));
    writeWholeFile(work.file(log), "23.50\r\n 42\r\n23.45\r\n  7\r\n");
    const ProgramEnd end = runProgram({{tools().wine, exe(), log, chart}, work.path(), utf8Environment()}, kRunWaitMs);

    ASSERT_EQ(end.exitStatus, 0) << end.err;
    EXPECT_EQ(end.out, "log-plot: chart of 2 readings written to " + chart + "\r\n");
    EXPECT_EQ(end.err, "");
    const std::string svg = readWholeFile(work.file(chart));
    EXPECT_NE(svg.find(">" + log + "</text>"), std::string::npos) << "the chart does not name its log as it is";
}

}  // namespace

int main(int argc, char** argv)
{
    return runUnderWine(argc, argv, "log-plot.exe");
}

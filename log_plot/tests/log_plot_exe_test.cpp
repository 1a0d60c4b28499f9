// log-plot.exe, the Windows program, run under Wine on a log in a folder
// named with characters outside the ANSI code page, its chart written beside
// it under such a name too.
//
//   log_plot_wine_test --exe=PATH/log-plot.exe --wine=/usr/lib/wine/wine64
//                      --wineserver=/usr/lib/wine/wineserver
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"
#include "test_support/test_arguments.h"
#include "wine_prefix.h"

namespace {

// Generous: Wine starts a program in about a second, more on a loaded machine.
constexpr int kRunWaitMs = 60'000;

struct Options {
    std::string exe;
    WineTools tools;
};

Options options;

TEST(LogPlotExe, ChartsALogInAFolderNamedOutsideTheAnsiCodePage)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(options.exe))
        << "no log-plot.exe at '" << options.exe << "': build it with the windows preset";
    for (const std::string& tool : {options.tools.wine, options.tools.wineserver}) {
        ASSERT_EQ(access(tool.c_str(), X_OK), 0)
            << "Wine is missing: nothing to run at '" << tool << "'. Install Debian's wine64.";
    }
    WinePrefix prefix;
    std::string error;
    ASSERT_TRUE(prefix.create(options.tools, error)) << error << "\nWine said:\n" << prefix.setupLog();

    ScratchDir work;
    const std::string folder = "Măsurători ș ț";
    const std::string log = folder + "/log_fac.txt";
    const std::string chart = folder + "/grafic ș ț.svg";
    std::filesystem::create_directory(work.file(folder));
    writeWholeFile(work.file(log), "23.50\r\n 42\r\n23.45\r\n  7\r\n");
    Environment environment = prefix.environment();
    // Wine reads the command line and the file names in the locale's
    // character set, as a Linux user's terminal gives them.
    environment.emplace_back("LC_ALL", "C.UTF-8");
    const ProgramEnd end =
        runProgram({{options.tools.wine, options.exe, log, chart}, work.path(), environment}, kRunWaitMs);

    ASSERT_EQ(end.exitStatus, 0) << end.err;
    EXPECT_EQ(end.out, "log-plot: chart of 2 readings written to " + chart + "\r\n");
    EXPECT_EQ(end.err, "");
    const std::string svg = readWholeFile(work.file(chart));
    EXPECT_NE(svg.find(">" + log + "</text>"), std::string::npos) << "the chart does not name its log as it is";
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!takeOptions(
            argc, argv,
            {{"--exe", &options.exe}, {"--wine", &options.tools.wine}, {"--wineserver", &options.tools.wineserver}})) {
        return 2;
    }
    return RUN_ALL_TESTS();
}

// Help and wrong usage, as typed at a prompt.

#include <filesystem>
#include <gtest/gtest.h>

#include "log_plot_run.h"

namespace log_plot_test {
namespace {

// Differs from the 1 that a run ends with when the log is malformed or the chart cannot be
// written, so a caller can tell a mistyped command from a failed one.
constexpr int kWrongUsage = 2;
const std::string kUsageFirstLine = "Usage: log-plot [LOG] [SVG]\n";

bool startsWith(const std::string& text, const std::string& start)
{
    // compare() cuts the range to what `text` holds, so a text shorter than `start`, even an empty
    // one, gives false instead of throwing.
    return text.compare(0, start.size(), start) == 0;
}

TEST(CommandLine, HelpPrintsUsageAndWritesNothing)
{
    for (const std::string option : {"-h", "--help"}) {
        SCOPED_TRACE(option);
        ScratchDir workspace;
        // A good log under the default name: a run that drew despite the option would leave
        // log_fac.svg beside it, and the check of the folder's names would fail.
        writeWholeFile(workspace.file("log_fac.txt"), "20.00\n 10\n");
        const ProgramEnd result = runLogPlot(workspace, {option});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(startsWith(result.out, kUsageFirstLine)) << result.out;
        EXPECT_NE(result.out.find("log_fac.txt"), std::string::npos) << "names the default log";
        EXPECT_NE(result.out.find("log_fac.svg"), std::string::npos) << "names the default chart";
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(workspace.fileNames(), std::set<std::string>{"log_fac.txt"});
    }
}

TEST(CommandLine, VersionPrintsNameAndVersionAndWritesNothing)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("log_fac.txt"), "20.00\n 10\n");
    const ProgramEnd result = runLogPlot(workspace, {"--version"});
    EXPECT_EQ(result.exitStatus, 0);
    // PROJECT_VERSION has to be a macro for a quoted string, since it is joined to the literals on
    // both sides at compile time.
    EXPECT_EQ(result.out, "log-plot " PROJECT_VERSION "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(workspace.fileNames(), std::set<std::string>{"log_fac.txt"});
    EXPECT_NE(runLogPlot(workspace, {"--help"}).out.find("  --version   show the version and exit\n"),
              std::string::npos);
}

TEST(CommandLine, WrongUsageSaysWhatIsWrongAndShowsUsage)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {{"a.txt", "a.svg", "extra"}, "log-plot: extra: too many arguments (LOG and SVG at most)\n\n"},
        {{"--colour"}, "log-plot: --colour: unknown option\n\n"},
    };
    // No case creates a log, so the complaint about the arguments has to come before any about
    // a.txt not being there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        ScratchDir workspace;
        const ProgramEnd result = runLogPlot(workspace, c.arguments);
        EXPECT_EQ(result.exitStatus, kWrongUsage);
        // The problem, a blank line and the usage go to standard error in that order; help that
        // was asked for goes to standard output.
        EXPECT_TRUE(startsWith(result.err, c.problem + kUsageFirstLine)) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(workspace.fileNames().empty());
    }
}

TEST(CommandLine, DoubleDashLetsALogNameStartWithADash)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("-log.txt"), "20.00\n 10\n");
    // Both names start with a dash, so the chart's path is covered as well as the log's.
    const ProgramEnd result = runLogPlot(workspace, {"--", "-log.txt", "-chart.svg"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(workspace.file("-chart.svg")));
}

}  // namespace
}  // namespace log_plot_test

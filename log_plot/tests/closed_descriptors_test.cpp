// log-plot started with some of standard input, output and error closed:
// the log and the chart must not take those numbers, so the chart comes out
// byte for byte as in a plain run and nothing else is left in the folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include "log_plot_run.h"
#include "test_support/scratch_dir.h"

namespace log_plot_test {
namespace {

// A cut last line, so that there is a notice on standard error too.
const std::string kLog = logText({"20.00", " 10", "21.00", " 20"}) + "22.0";

std::string plainChart()
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("log_fac.txt"), kLog);
    EXPECT_EQ(runLogPlot(workspace, {}).exitStatus, 0);
    return readWholeFile(workspace.file("log_fac.svg"));
}

TEST(ClosedDescriptors, MakeNoDifferenceToTheChart)
{
    const std::string expected = plainChart();
    const std::vector<int> closedSets[] = {
        {STDIN_FILENO},
        {STDOUT_FILENO},
        {STDERR_FILENO},
        {STDIN_FILENO, STDOUT_FILENO},
        {STDOUT_FILENO, STDERR_FILENO},
        {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO},
    };
    for (const std::vector<int>& closed : closedSets) {
        std::string name;
        for (int fd : closed) {
            name += std::to_string(fd) + " ";
        }
        SCOPED_TRACE("closed: " + name);
        ScratchDir workspace;
        writeWholeFile(workspace.file("log_fac.txt"), kLog);
        RunningProgram program({{LOG_PLOT_EXECUTABLE}, workspace.path(), {}}, DescriptorSetup{closed});
        const ProgramEnd end = program.finish(kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 0);
        EXPECT_EQ(readWholeFile(workspace.file("log_fac.svg")), expected);
        EXPECT_EQ(readWholeFile(workspace.file("log_fac.txt")), kLog);
        EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"log_fac.svg", "log_fac.txt"}));
    }
}

}  // namespace
}  // namespace log_plot_test

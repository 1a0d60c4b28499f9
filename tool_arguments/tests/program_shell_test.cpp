// The tools' one shell, as a user meets it at a prompt: each built tool given
// the same requests and the same mistakes answers in the same words, on the
// same stream, with the same status.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"

namespace {

struct Tool {
    std::string name;
    std::string program;
};

std::vector<Tool> builtTools()
{
    std::vector<Tool> tools = {{"board-sim", BOARD_SIM_EXE}, {"log-plot", LOG_PLOT_EXE}};
    if (!std::string(LOG_VIEW_EXE).empty()) {
        tools.push_back({"log-view", LOG_VIEW_EXE});
    }
    return tools;
}

// Run in a scratch folder of its own, which it must leave as it was.
ProgramEnd runTool(const Tool& tool, const std::vector<std::string>& arguments)
{
    ScratchDir folder;
    ProgramStart start{{tool.program}, folder.path(), {}};
    start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
    ProgramEnd end = runProgram(start, kProgramTimeoutMs);
    EXPECT_TRUE(folder.fileNames().empty()) << tool.name << " left files behind";
    return end;
}

TEST(ProgramShell, EveryToolShowsItsHelpAndVersionAlike)
{
    for (const Tool& tool : builtTools()) {
        SCOPED_TRACE(tool.name);
        const ProgramEnd help = runTool(tool, {"--help"});
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(help.out.rfind("Usage: " + tool.name + " ", 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"-h"}, {"--help", "--version"}, {"--version", "-h"}}) {
            const ProgramEnd same = runTool(tool, arguments);
            EXPECT_EQ(same.exitStatus, 0) << arguments[0];
            EXPECT_EQ(same.out, help.out) << arguments[0] << ": the help wins";
        }
        const ProgramEnd version = runTool(tool, {"--version"});
        EXPECT_EQ(version.exitStatus, 0);
        EXPECT_EQ(version.out, tool.name + " " PROJECT_VERSION "\n");
        EXPECT_EQ(version.err, "");
    }
}

// Wrong usage: the tool's name, the argument at fault, what is wrong with it,
// an empty line and the very text of the help; status 2. Help asked for
// beside a mistake is no excuse for it.
TEST(ProgramShell, EveryToolSaysAWrongArgumentAlikeWithItsUsage)
{
    const std::pair<std::vector<std::string>, std::string> mistakes[] = {
        {{"--bogus"}, "--bogus: unknown option"},
        {{"--help", "--bogus"}, "--bogus: unknown option"},
        {{"-x"}, "-x: unknown option"},
        {{"--Help"}, "--Help: unknown option"},
    };
    for (const Tool& tool : builtTools()) {
        const std::string usage = runTool(tool, {"--help"}).out;
        for (const auto& [arguments, message] : mistakes) {
            SCOPED_TRACE(tool.name + " " + arguments.back());
            const ProgramEnd end = runTool(tool, arguments);
            EXPECT_EQ(end.exitStatus, 2);
            EXPECT_EQ(end.out, "");
            EXPECT_EQ(end.err, tool.name + ": " + message + "\n\n" + usage);
        }
    }
}

// A file a tool is given to read that is not there ends it with status 1 and
// the system's reason, not with its usage: the command line was right. (log-view
// follows a log that may appear later: it waits for it, and says so on its page.)
TEST(ProgramShell, AnInputFileThatCannotBeReadIsAFailureWithItsReason)
{
    struct Case {
        Tool tool;
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"board-sim", BOARD_SIM_EXE},
         {"--file", "missing.bin"},
         "--file missing.bin: cannot read the file: No such file or directory"},
        {{"log-plot", LOG_PLOT_EXE},
         {"missing.txt", "chart.svg"},
         "missing.txt: cannot open the log: No such file or directory"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.tool.name);
        const ProgramEnd end = runTool(test.tool, test.arguments);
        EXPECT_EQ(end.exitStatus, 1);
        EXPECT_EQ(end.out, "");
        EXPECT_EQ(end.err, test.tool.name + ": " + test.message + "\n");
    }
}

}  // namespace

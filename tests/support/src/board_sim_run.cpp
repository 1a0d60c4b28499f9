/*
 * Runs board-sim in a scratch folder, runs the monitor to its end on the link board-sim was told
 * to make, then returns how both ended with the log. The log is read before `dir` goes out of
 * scope and removes the folder.
 */
#include "test_support/board_sim_run.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "test_support/monitor_session.h"
#include "test_support/scratch_dir.h"

BoardSimRun runBoardSimAndMonitor(const BoardSimPrograms& programs, const std::vector<std::string>& arguments)
{
    ScratchDir dir;
    std::string link = dir.file("com1");
    ProgramStart boardStart{{programs.boardSim, "--link", link}, dir.path(), {}};
    boardStart.argv.insert(boardStart.argv.end(), arguments.begin(), arguments.end());
    RunningProgram board(boardStart);
    // The link is looked at only after a first line of output; `read_symlink` throws when nothing
    // is there.
    EXPECT_TRUE(board.waitForOutput("\n", kProgramTimeoutMs));
    EXPECT_EQ(std::filesystem::read_symlink(link).string() + "\n", board.outputSoFar());

    ProgramEnd monitor = runProgram({{programs.monitor}, dir.path(), {{"COM1_DEVICE", link}}}, kProgramTimeoutMs);
    ProgramEnd boardEnd = board.finish(kProgramTimeoutMs);
    EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link outlived board-sim";
    return {boardEnd, monitor, readWholeFile(dir.file("log_fac.txt"))};
}

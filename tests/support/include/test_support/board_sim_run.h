// board-sim and the monitor run against each other, as a user runs them: the
// board with a link to its pty, the monitor with COM1_DEVICE on that link.
#pragma once

#include <string>
#include <vector>

#include "test_support/running_program.h"

struct BoardSimRun {
    ProgramEnd board;
    ProgramEnd monitor;
    std::string log;
};

struct BoardSimPrograms {
    std::string boardSim;  // a path, or a name looked up in PATH
    std::string monitor;
};

// Starts board-sim with `arguments` and a link in a scratch folder, then the
// monitor on that link, and lets both run to their end. What goes wrong on
// the way (no device printed, a link left behind) fails the calling test.
BoardSimRun runBoardSimAndMonitor(const BoardSimPrograms& programs, const std::vector<std::string>& arguments);

// The real monitor binary run in a scratch folder against a pty board.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board_sim/pty_board.h"
#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"

class MonitorSession {
public:
    explicit MonitorSession(std::vector<std::string> arguments = {});

    PtyBoard& board() { return board_; }
    const ScratchDir& workDir() const { return workDir_; }
    std::string log() const { return readWholeFile(workDir_.file("log_fac.txt")); }
    // Waits until the log holds exactly `content`; false after `timeoutMs`.
    bool waitForLog(const std::string& content, int timeoutMs) const;

    // Starts the monitor with COM1 on `comDevice` (default: the board's pty),
    // without the standard descriptors in `closedDescriptors`.
    RunningProgram& start(const std::string& comDevice = "", const std::vector<int>& closedDescriptors = {});

    // Once the monitor has opened the line, sends `bytes`, waits until the
    // monitor has taken them (or has ended), hangs up and waits for the
    // monitor to end.
    ProgramEnd sendAndHangUp(const std::vector<std::uint8_t>& bytes);
    ProgramEnd finish();

private:
    void waitUntilTakenOrEnded();

    ScratchDir workDir_;
    PtyBoard board_;
    std::vector<std::string> arguments_;
    std::unique_ptr<RunningProgram> program_;
};

// The monitor's console text for a port that opened, `readingLines`, then a
// failure message.
std::string consoleOfRun(const std::string& readingLines, const std::string& failure);
extern const char kReceiveFailure[];
extern const char kOpenFailure[];
extern const char kLogOpenFailure[];
extern const char kLogWriteFailure[];

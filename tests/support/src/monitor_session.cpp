/*
 * Drives one monitor against a pty board. The constructor takes the board, `start()` launches the
 * monitor on it or on another device, and `sendAndHangUp()` sends the bytes, waits for them to be
 * taken, hangs up and collects the end. The failure texts and `consoleOfRun()` give tests the
 * console output to compare with.
 */
#include "test_support/monitor_session.h"

#include <chrono>
#include <memory>
#include <thread>

#include "test_support/test_board.h"

namespace {

constexpr int kPumpIntervalMs = 2;
constexpr char kPortReady[] = "S-a initializat portul COM1 cu succes. \n\n";

}  // namespace

const char kReceiveFailure[] = "Eroare la primirea datelor de la portul COM1 ! ";
const char kOpenFailure[] = "Eroare la initializarea portului COM1 ! ";
const char kLogOpenFailure[] = "Eroare la deschiderea fisierului destinatie pentru log !";
const char kLogWriteFailure[] = "Eroare la scrierea fisierului destinatie pentru log !";

// The ready message comes first, so this suits a run that opened the port; the three newlines are
// added even after an empty `failure`.
std::string consoleOfRun(const std::string& readingLines, const std::string& failure)
{
    return kPortReady + readingLines + failure + "\n\n\n";
}

MonitorSession::MonitorSession(std::vector<std::string> arguments)
    : board_(newTestBoard()), arguments_(std::move(arguments))
{
}

RunningProgram& MonitorSession::start(const std::string& comDevice, const std::vector<int>& closedDescriptors)
{
    ProgramStart start;
    start.argv.emplace_back(MONITOR_EXE);
    start.argv.insert(start.argv.end(), arguments_.begin(), arguments_.end());
    start.workDir = workDir_.path();
    start.environment = {{"COM1_DEVICE", comDevice.empty() ? board_.devicePath() : comDevice}};
    // On a second call the new program starts before the old one is destroyed, and the reference
    // returned earlier then dangles.
    program_ = std::make_unique<RunningProgram>(start, DescriptorSetup{closedDescriptors});
    return *program_;
}

void MonitorSession::waitUntilTakenOrEnded()
{
    // Only empty looks in a row count: unread bytes of 0, 0, 5, 0 leave the count at 1.
    int emptyLooks = 0;
    while (emptyLooks < PtyBoard::kEmptyLooksNeeded && program_->pump(kPumpIntervalMs)) {
        emptyLooks = board_.bytesNotYetRead() == 0 ? emptyLooks + 1 : 0;
    }
}

ProgramEnd MonitorSession::sendAndHangUp(const std::vector<std::uint8_t>& bytes)
{
    if (!program_) {
        start();
    }
    // Hanging up before the monitor has opened the line would make the
    // open fail instead.
    program_->waitForOutput(kPortReady, kProgramTimeoutMs);
    board_.send(bytes);
    waitUntilTakenOrEnded();
    board_.hangUp();
    return finish();
}

bool MonitorSession::waitForLog(const std::string& content, int timeoutMs) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The whole log must match, so one that has grown past `content` waits out the timeout.
    while (log() != content) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPumpIntervalMs));
    }
    return true;
}

ProgramEnd MonitorSession::finish()
{
    // Needs a program already started: `program_` is null before that.
    return program_->finish(kProgramTimeoutMs);
}

// board-sim: a simulated temperature board on a pseudo-terminal.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#include "board_sim/pty_board.h"
#include "bytes_file.h"
#include "device_link.h"
#include "options.h"
#include "reading_format/wire_record.h"
#include "reading_generator.h"
#include "standard_descriptors/standard_descriptors.h"
#include "tool_arguments/program_shell.h"
#include "version/project_version.h"

namespace board_sim {

namespace {

constexpr tool_arguments::Program kProgram = {"board-sim", kUsage, kProjectVersion};
constexpr long kNanosecondsPerSecond = 1'000'000'000;
// The longest a paced wait sleeps before it looks at the stop flag again.
constexpr long long kStopLookNanoseconds = 50'000'000;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// SIGINT, SIGTERM and SIGHUP stop the board; no SA_RESTART, so a wait in a
// system call returns. SIGPIPE is ignored: an output nobody reads any more
// then shows as a failed write, after which the board cleans up and ends,
// instead of being killed with its link left behind.
void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

void addNanoseconds(timespec& time, long long nanoseconds)
{
    long long total = time.tv_nsec + nanoseconds;
    time.tv_sec += static_cast<time_t>(total / kNanosecondsPerSecond);
    time.tv_nsec = static_cast<long>(total % kNanosecondsPerSecond);
}

bool isBefore(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Sleeps until `due` or a stop. It wakes now and then to look at the stop
// flag: a signal that came just before a sleep began would not end it.
void sleepUntil(const timespec& due)
{
    while (!stopRequested) {
        timespec wake{};
        clock_gettime(CLOCK_MONOTONIC, &wake);
        if (!isBefore(wake, due)) {
            return;
        }
        addNanoseconds(wake, kStopLookNanoseconds);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, isBefore(due, wake) ? &due : &wake, nullptr);
    }
}

// Sends generated readings at the asked rate until the count is reached
// (true) or a stop is asked for (false); a line that fails throws.
bool sendGeneratedReadings(PtyBoard& board, const Options& options)
{
    ReadingGenerator generator(options.seed, options.decimalPlaces);
    bool paced = options.readingsPerSecond > 0;
    auto interval = paced ? static_cast<long long>(kNanosecondsPerSecond / options.readingsPerSecond) : 0;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (std::uint64_t sent = 0; !options.count || sent < *options.count; ++sent) {
        const reading_format::RecordBytes record = generator.next();
        if (!board.send(record.data(), record.size())) {
            return false;
        }
        bool last = options.count && sent + 1 == *options.count;
        if (paced && !last) {
            addNanoseconds(due, interval);
            sleepUntil(due);
        }
    }
    return !stopRequested;
}

// The first line of output, which whoever started the board waits for.
void showDevice(const std::string& device)
{
    std::cout << device << std::endl;
    if (!std::cout) {
        throw std::runtime_error("cannot write the device's name to standard output");
    }
}

// Every failure is thrown to the shell, which says it, with the link
// removed on the way out.
void runBoard(const Options& options)
{
    // Read before the board is made: a file that cannot be sent fails the
    // run before a monitor is told of a device.
    const std::optional<std::vector<std::uint8_t>> bytes =
        options.bytesFile ? readBytesFile(*options.bytesFile) : options.bytes;
    // Before the link is made, so that no stop can leave it behind.
    catchStopSignals();
    PtyBoard board = PtyBoard::create();
    board.stopWhen(stopRequested);
    // Declared after the board: removed first, while the device still exists.
    DeviceLink link;
    link.make(options.linkPath, board.devicePath());
    showDevice(board.devicePath());
    bool sentAll = bytes ? board.send(*bytes) : sendGeneratedReadings(board, options);
    if (sentAll) {
        board.waitUntilRead();
    }
    link.remove();
    board.hangUp();
}

}  // namespace

}  // namespace board_sim

int main(int argc, char** argv)
{
    // Before the pty is opened: with standard output closed it would take
    // its number, and the banner would go down the line as readings.
    if (!openMissingStandardDescriptors()) {
        return EXIT_FAILURE;
    }
    return tool_arguments::toolMain(board_sim::kProgram, argc, argv, board_sim::parseOptions, board_sim::runBoard);
}

// board-sim: a simulated temperature board on a pseudo-terminal.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <unistd.h>

#include "options.h"
#include "project_version.h"
#include "pty_board.h"
#include "reading_generator.h"
#include "standard_descriptors/standard_descriptors.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
constexpr long kNanosecondsPerSecond = 1'000'000'000;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// SIGINT and SIGTERM stop the board; no SA_RESTART, so a blocked write returns.
void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void addNanoseconds(timespec& time, long long nanoseconds)
{
    long long total = time.tv_nsec + nanoseconds;
    time.tv_sec += static_cast<time_t>(total / kNanosecondsPerSecond);
    time.tv_nsec = static_cast<long>(total % kNanosecondsPerSecond);
}

// Sends generated readings at the asked rate until the count is reached
// (true) or a stop is asked for or the line fails (false).
bool sendGeneratedReadings(PtyBoard& board, const Options& options)
{
    ReadingGenerator generator(options.seed);
    bool paced = options.readingsPerSecond > 0;
    auto interval = paced ? static_cast<long long>(kNanosecondsPerSecond / options.readingsPerSecond) : 0;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (std::uint64_t sent = 0; !options.count || sent < *options.count; ++sent) {
        if (!board.send(generator.next().data(), 3)) {
            return false;
        }
        if (paced) {
            addNanoseconds(due, interval);
            while (!stopRequested && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
            }
        }
    }
    return true;
}

bool makeLink(const std::string& linkPath, const std::string& target)
{
    if (linkPath.empty()) {
        return true;
    }
    char existing[1];
    if (readlink(linkPath.c_str(), existing, sizeof existing) >= 0) {
        unlink(linkPath.c_str());  // an old link of ours, or someone's: links only are replaced
    }
    if (symlink(target.c_str(), linkPath.c_str()) != 0) {
        std::perror(("board-sim: " + linkPath).c_str());
        return false;
    }
    return true;
}

void removeLink(const std::string& linkPath)
{
    if (!linkPath.empty()) {
        unlink(linkPath.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Before the pty is opened: with standard output closed it would take
    // its number, and the banner would go down the line as readings.
    if (!openMissingStandardDescriptors()) {
        return kExitFailure;
    }
    std::string error;
    std::optional<Options> options = parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "board-sim: " << error << "\n\n" << kUsage;
        return kExitUsage;
    }
    if (options->showHelp) {
        std::cout << kUsage;
        return 0;
    }
    if (options->showVersion) {
        std::cout << "board-sim " << kProjectVersion << '\n';
        return 0;
    }
    std::optional<PtyBoard> board = PtyBoard::create(error);
    if (!board) {
        std::cerr << "board-sim: " << error << '\n';
        return kExitFailure;
    }
    if (!makeLink(options->linkPath, board->devicePath())) {
        return kExitFailure;
    }
    std::cout << board->devicePath() << std::endl;
    catchStopSignals();
    board->stopWhen(stopRequested);

    bool sentAll = options->bytes ? board->send(*options->bytes) : sendGeneratedReadings(*board, *options);
    if (sentAll) {
        board->waitUntilRead();
    }
    board->hangUp();
    removeLink(options->linkPath);
    return 0;
}

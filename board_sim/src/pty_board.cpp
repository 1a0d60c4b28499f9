#include "board_sim/pty_board.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>  // NOLINT(modernize-deprecated-headers): nanosleep is POSIX, declared here
#include <unistd.h>

namespace {

constexpr char kPtyMultiplexer[] = "/dev/ptmx";
// How often waitUntilRead looks at the device's queue.
constexpr long kDrainPollNanoseconds = 2'000'000;
// The longest send waits for room before it looks at the stop flag again.
constexpr int kRoomWaitMs = 20;

std::string describeErrno(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

void closeIfOpen(int& fd)
{
    if (fd != -1) {
        close(fd);
        fd = -1;
    }
}

void sleepNanoseconds(long nanoseconds)
{
    timespec pause{0, nanoseconds};
    nanosleep(&pause, nullptr);
}

}  // namespace

PtyBoard PtyBoard::create()
{
    // Non-blocking, so that a send to a device nobody reads waits in poll,
    // where the stop flag is looked at, and never in a write that only a
    // signal could end (and a signal just before it would not).
    int boardFd = open(kPtyMultiplexer, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (boardFd == -1) {
        throw std::runtime_error(describeErrno(kPtyMultiplexer));
    }
    char name[256];
    if (grantpt(boardFd) != 0 || unlockpt(boardFd) != 0 || ptsname_r(boardFd, name, sizeof name) != 0) {
        const std::string failure = describeErrno("pty set-up");
        close(boardFd);
        throw std::runtime_error(failure);
    }
    int deviceFd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (deviceFd == -1 || tcgetattr(deviceFd, &settings) != 0) {
        const std::string failure = describeErrno(name);
        closeIfOpen(deviceFd);
        close(boardFd);
        throw std::runtime_error(failure);
    }
    cfmakeraw(&settings);
    if (tcsetattr(deviceFd, TCSANOW, &settings) != 0) {
        const std::string failure = describeErrno("making the pty raw");
        close(deviceFd);
        close(boardFd);
        throw std::runtime_error(failure);
    }
    return PtyBoard(boardFd, deviceFd, name);
}

PtyBoard::PtyBoard(int boardFd, int deviceFd, std::string devicePath)
    : boardFd_(boardFd), deviceFd_(deviceFd), devicePath_(std::move(devicePath))
{
}

PtyBoard::PtyBoard(PtyBoard&& other) noexcept
    : boardFd_(other.boardFd_), deviceFd_(other.deviceFd_), devicePath_(std::move(other.devicePath_)),
      stop_(other.stop_)
{
    other.boardFd_ = -1;
    other.deviceFd_ = -1;
}

PtyBoard::~PtyBoard()
{
    hangUp();
}

bool PtyBoard::send(const std::vector<std::uint8_t>& bytes)
{
    return send(bytes.data(), bytes.size());
}

bool PtyBoard::send(const std::uint8_t* bytes, std::size_t count)
{
    std::size_t sent = 0;
    while (sent < count) {
        if (stopRaised()) {
            return false;
        }
        ssize_t written = write(boardFd_, bytes + sent, count - sent);
        if (written >= 0) {
            sent += static_cast<std::size_t>(written);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // A line that fails is no stop: whoever started the board must
            // not take the run for one that played it all.
            throw std::runtime_error(describeErrno("cannot send to the device"));
        } else {
            waitForRoom();
        }
    }
    return true;
}

void PtyBoard::waitForRoom() const
{
    pollfd entry{boardFd_, POLLOUT, 0};
    if (poll(&entry, 1, kRoomWaitMs) < 0 && errno != EINTR) {
        throw std::runtime_error(describeErrno("cannot wait for room on the device"));
    }
}

bool PtyBoard::waitUntilRead() const
{
    int emptyLooks = 0;
    while (emptyLooks < kEmptyLooksNeeded) {
        if (stopRaised()) {
            return false;
        }
        emptyLooks = bytesNotYetRead() == 0 ? emptyLooks + 1 : 0;
        sleepNanoseconds(kDrainPollNanoseconds);
    }
    return true;
}

std::size_t PtyBoard::bytesNotYetRead() const
{
    int queued = 0;
    if (deviceFd_ == -1 || ioctl(deviceFd_, FIONREAD, &queued) != 0) {
        return 0;
    }
    return static_cast<std::size_t>(queued);
}

std::vector<std::uint8_t> PtyBoard::receive(std::size_t maxCount, int timeoutMs) const
{
    std::vector<std::uint8_t> bytes(maxCount);
    std::size_t got = 0;
    pollfd entry{boardFd_, POLLIN, 0};
    while (got < maxCount && poll(&entry, 1, timeoutMs) == 1) {
        ssize_t count = read(boardFd_, bytes.data() + got, maxCount - got);
        if (count <= 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    return bytes;
}

void PtyBoard::hangUp()
{
    closeIfOpen(boardFd_);
    closeIfOpen(deviceFd_);
}

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "standard_descriptors/standard_descriptors.h"

namespace {

constexpr char kNullDevice[] = "/dev/null";

bool isOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Input reads nothing, output goes nowhere: what a program run with that
// stream closed can have expected.
int nullDeviceModeFor(int fd)
{
    return fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
}

bool fill(int fd)
{
    int opened = open(kNullDevice, nullDeviceModeFor(fd) | O_NOCTTY);
    if (opened == -1) {
        return false;
    }
    // The lowest free number is taken, and every lower one is open by now,
    // so this is `fd` itself; move it there should it not be.
    if (opened != fd) {
        bool moved = dup2(opened, fd) == fd;
        close(opened);
        return moved;
    }
    return true;
}

}  // namespace

bool openMissingStandardDescriptors()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!isOpen(fd) && !fill(fd)) {
            return false;
        }
    }
    return true;
}

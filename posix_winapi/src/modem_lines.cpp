#include "modem_lines.h"

#include <cerrno>
#include <sys/ioctl.h>

int driveModemLine(int fd, int line, bool on)
{
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0) {
        return 0;
    }
    // A device without modem lines, such as a pseudo-terminal, answers ENOTTY
    // (Linux) or EINVAL (some BSDs). There is no line to drive, so there is
    // nothing to fail; every other error is real.
    if (errno == ENOTTY || errno == EINVAL) {
        return 0;
    }
    return errno;
}

/*
 * Writes terminal settings to a device and reads them back to confirm them.
 */
#include "line_settings.h"

#include <cerrno>

namespace {

bool sameLineSettings(const termios& a, const termios& b)
{
    // Compares chosen fields, not whole structs, so differences in other control characters or in
    // padding do not count as a refusal.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b) && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VSTART] == b.c_cc[VSTART] && a.c_cc[VSTOP] == b.c_cc[VSTOP];
}

}  // namespace

int applyLineSettings(int fd, const termios& wanted)
{
    if (tcsetattr(fd, TCSANOW, &wanted) != 0) {
        return errno;
    }
    termios actual{};
    if (tcgetattr(fd, &actual) != 0) {
        return errno;
    }
    return sameLineSettings(wanted, actual) ? 0 : EINVAL;
}

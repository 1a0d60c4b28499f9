/*
 * Edits a termios structure in memory only; the caller must apply it to the tty.
 */
#include "raw_line.h"

namespace {
constexpr cc_t kReadAtLeastOneByte = 1;
constexpr cc_t kNoReadTimeout = 0;
}  // namespace

void makeRaw(termios& settings)
{
    settings.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Only adds bits, so character size, parity and stop bits stay as they were.
    settings.c_cflag |= static_cast<tcflag_t>(CLOCAL | CREAD);
    settings.c_cc[VMIN] = kReadAtLeastOneByte;
    settings.c_cc[VTIME] = kNoReadTimeout;
}

// The DTR and RTS output lines of a tty.
#pragma once

// Raises (`on`) or lowers one modem line, TIOCM_DTR or TIOCM_RTS. Returns 0 or
// the errno of the failed ioctl.
int driveModemLine(int fd, int line, bool on);

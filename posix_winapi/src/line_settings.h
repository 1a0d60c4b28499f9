// Applying termios settings and checking that they took.
#pragma once

#include <termios.h>

// tcsetattr reports success when any one change took, so the settings are read
// back and compared. Returns 0 or an errno value (EINVAL when the device kept
// other settings).
int applyLineSettings(int fd, const termios& wanted);

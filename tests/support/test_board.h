// A pty board for a test; the test program stops, saying why, when the
// system has no pty to give.
#pragma once

#include "pty_board.h"

PtyBoard newTestBoard();

// A pty board for a test; the test program stops, saying why, when the
// system has no pty to give.
#pragma once

#include "board_sim/pty_board.h"

PtyBoard newTestBoard();

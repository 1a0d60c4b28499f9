#include "test_support/test_board.h"

#include <cstdlib>
#include <iostream>

PtyBoard newTestBoard()
{
    std::string error;
    std::optional<PtyBoard> board = PtyBoard::create(error);
    if (!board) {
        std::cerr << "no pty for the board: " << error << '\n';
        std::abort();
    }
    return std::move(*board);
}

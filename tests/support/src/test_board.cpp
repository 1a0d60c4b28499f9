/*
 * Turns a `std::runtime_error` from `PtyBoard::create()` into a message on standard error and an
 * abort.
 */
#include "test_support/test_board.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

PtyBoard newTestBoard()
{
    try {
        return PtyBoard::create();
    } catch (const std::runtime_error& error) {
        std::cerr << "no pty for the board: " << error.what() << '\n';
        std::abort();
    }
}

// The decimal places board-sim's generated temperatures carry.
#pragma once

namespace board_sim {

// How many decimal places the generated temperatures carry: one count for
// every reading, as a real board sends them, or in turn all the counts that
// 20 to 30 degrees fit in (2, 2, 1, 2, 2, 1, 2, 0), which a test of what
// reads them wants.
struct DecimalPlaces {
    bool inTurn = false;
    unsigned count = 2;  // when not in turn

    bool operator==(const DecimalPlaces& other) const { return inTurn == other.inTurn && count == other.count; }
};

}  // namespace board_sim

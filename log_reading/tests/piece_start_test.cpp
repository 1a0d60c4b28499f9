// Where a piece of a long log may start: windows cut from anywhere in a log.

#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "log_reading/piece_start.h"

namespace log_reading {
namespace {

using namespace std::string_literals;  // NUL bytes within the windows

// What must come back when no whole temperature line follows the first line end; npos can never be
// an offset into a window.
constexpr std::size_t kNone = std::string_view::npos;

struct Case {
    const char* name;
    std::string window;
    // Counted in bytes from the window's start, carriage returns and NUL bytes included: " 17\n"
    // takes four, so the temperature after it starts at 4.
    std::size_t start;
};

TEST(PieceStart, IsTheFirstWholeTemperatureLineAfterTheFirstLineEnd)
{
    // The last NUL before 23.45 is written \000 because an octal escape takes up to three digits:
    // \023 would be a single byte and swallow the temperature's first two digits.
    const Case cases[] = {
        {"cut inside a value line", " 17\n23.45\n  9\n"s, 4},
        {"cut inside a temperature line: its tail is no line", "3.45\n  9\n21.00\n 10\n"s, 9},
        {"at a line start: that line is a tail too", "23.45\n  9\n21.00\n 10\n"s, 10},
        {"value lines are passed over", "x\n 17\n255\n21.00\n"s, 10},
        {"Windows line ends", "5\r\n 17\r\n23.45\r\n  9\r\n"s, 8},
        {"a line that is no reading", "\nlink lost\n19.99\n"s, 11},
        {"NUL bytes before a temperature: a hole", "\n\0\0\00023.45\n21.00\n"s, 10},
        {"NUL bytes after it", "\n23.45\0\0\n21.00\n"s, 9},
        {"the last line has no line end yet", "\n  1\n23.45"s, kNone},
        {"no line end at all", "23.45"s, kNone},
        {"only value lines", "\n  1\n  2\n  3\n"s, kNone},
        {"empty", ""s, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstTemperatureLineStart(c.window), c.start) << c.name;
    }
}

}  // namespace
}  // namespace log_reading

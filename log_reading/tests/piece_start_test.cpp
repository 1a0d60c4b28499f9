// Where a piece of a long log may start: windows cut from anywhere in a log.

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/piece_start.h"
#include "log_reading/reading_assembler.h"

namespace log_reading {
namespace {

using namespace std::string_literals;  // NUL bytes within the windows

// What both search functions return when the window holds no start.
constexpr std::size_t kNone = std::string_view::npos;

struct Case {
    const char* name;
    std::string window;
    // Offset from the window's first byte, not from the start of a log.
    std::size_t start;
};

// A window read at a piece's place, from the byte before it, and where the
// piece starts in it: for pieces joined as they were read, and for pieces
// read again in order when they start inside a reading.
struct WindowCase {
    const char* name;
    std::string window;
    // The start of a whole temperature line, or `kNone` if the window has none after its first
    // line end.
    std::size_t refused;
    // The same offset when there is such a line; otherwise the start after the first line end,
    // which may lie inside a reading.
    std::size_t readAgain;
};

// The window begins one byte before the place, so a line starting exactly there is recognised by
// the line end before it: "\n23.45\n" gives 1. Without that byte's line end the first line may be
// a tail, so "23.45\n  9\n21.00\n" gives 6 + 4 = 10.
TEST(PieceStart, IsTheFirstWholeTemperatureLineAfterTheFirstLineEndOrForAReaderThatReadsAgainTheFirstLineStart)
{
    const std::string longLine = std::string(kPieceStartWindowBytes, '7');
    // A start may equal the window's length, when the line end is its last byte: "5\n" gives 2,
    // not `kNone`. In the NUL case the last escape has three octal digits, or it would swallow the
    // "23" that follows.
    const WindowCase cases[] = {
        {"the place inside a value line", " 17\n23.45\n  9\n"s, 4, 4},
        {"the place inside a temperature line: its tail is no line", "23.45\n  9\n21.00\n 10\n"s, 10, 10},
        {"the place at a temperature line's start: that line", "\n23.45\n  9\n"s, 1, 1},
        {"the place at a value line's start: the next temperature line", "\n  9\n21.00\n 10\n"s, 5, 5},
        {"the place one past a line start: that line is a tail", "2\n  9\n21.00\n"s, 6, 6},
        {"value lines are passed over", "x\n 17\n255\n21.00\n"s, 10, 10},
        {"Windows line ends", "5\r\n 17\r\n23.45\r\n  9\r\n"s, 8, 8},
        {"the place between CR and LF", "\r\n23.45\r\n  9\r\n"s, 2, 2},
        {"a line that is no reading", "\nlink lost\n19.99\n"s, 11, 11},
        {"only lines that are no readings: the first line start", "7\nlink lost\nlink lost\n"s, kNone, 2},
        {"only value lines: the first line start", "\n  1\n  2\n  3\n"s, kNone, 1},
        {"NUL bytes before a temperature: a hole", "\n\0\0\00023.45\n21.00\n"s, 10, 10},
        {"NUL bytes after it", "\n23.45\0\0\n21.00\n"s, 9, 9},
        {"the place in a hole", std::string(300, '\0'), kNone, kNone},
        {"a hole's line end, then a hole: that line start", "\0\0\n\0\0\0"s, kNone, 3},
        {"the place in a line longer than the window", longLine, kNone, kNone},
        {"a line as long as the window ends at its last byte: the start after it", "7" + longLine.substr(2) + "\n",
         kNone, longLine.size()},
        {"a window at the log's end, inside its last line", "5\n"s, kNone, 2},
        {"a window at the log's end, whose last line has no line end yet", "\n  1\n23.45"s, kNone, 1},
        {"no line end at all", "23.45"s, kNone, kNone},
        {"empty", ""s, kNone, kNone},
    };
    for (const WindowCase& c : cases) {
        // Both modes run on each window, as they must agree wherever a temperature line is found
        // and part only where `Refused` gives `kNone`.
        EXPECT_EQ(pieceStartInWindow(c.window, PieceCutInsideAReading::Refused), c.refused) << c.name;
        EXPECT_EQ(pieceStartInWindow(c.window, PieceCutInsideAReading::ReadAgain), c.readAgain) << c.name;
    }
}

TEST(PieceStart, AfterAValueLineIsTheLineAfterTheFirstWholeValueLineInRange)
{
    // The long line ends like a value line, so a search that looked only at its last bytes would
    // wrongly stop there.
    const std::string tooLong = "x\n" + std::string(300, ' ') + "  7\n";
    // The first line is passed over even when it reads as a value, since the window may begin
    // inside it: "  9\n21.00\n 10\n" gives 4 + 6 + 4 = 14, not 4.
    const Case cases[] = {
        {"cut inside a temperature line", "3.45\n  9\n21.00\n 10\n"s, 9},
        {"at a line start: that line is a tail too", "  9\n21.00\n 10\n"s, 14},
        {"a value out of range is passed over", "x\n300\n 17\n"s, 10},
        {"Windows line ends", "5\r\n 17\r\n23.45\r\n"s, 8},
        {"a value with NUL bytes, a hole, is passed over", "x\n\0 17\n 18\n"s, 11},
        {"a line too long is passed over", tooLong + " 18\n", tooLong.size() + 4},
        {"the value line has no line end yet", "\n 17"s, kNone},
        {"no value line", "\n23.45\n21.00\n"s, kNone},
        {"empty", ""s, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstLineAfterValueLine(c.window), c.start) << c.name;
    }
}

// Reads `log` as a reader starting at its first byte would. A last line without its end is not
// taken, as the splitter's tail is never offered to the assembler.
std::vector<std::pair<std::int32_t, std::uint8_t>> readingsOf(std::string_view log)
{
    std::vector<std::pair<std::int32_t, std::uint8_t>> readings;
    LineSplitter splitter(kLongestLineRead);
    // Kept outside the callback because a reading spans two lines: the assembler must remember
    // "21.00" until "  1" completes it.
    ReadingAssembler assembler;
    splitter.feed(log, [&](const SplitLine& line) {
        const AssembledLine taken = assembler.take(line);
        // Problems, lone temperatures and headless values are dropped; only whole readings are
        // compared.
        if (taken.kind == AssembledLine::Kind::Reading) {
            readings.emplace_back(taken.reading.hundredths, taken.reading.value);
        }
    });
    return readings;
}

// A temperature line alone would not do as a start: after "21.00\n22.00\n  2\n" a reader from the
// beginning pairs 2 with 21.00, while one starting at the second line would pair it with 22.00.
// Past a value line both are waiting for a temperature.
TEST(PieceStart, AReaderStartedAfterAValueLineTakesTheReadingsOneFromTheStartTakesThere)
{
    // Logs with every line a reader may meet between readings, cut at every byte.
    const std::string logs[] = {
        "21.00\n  1\n22.00\n  2\n23.00\n  3\n"s,
        "21.00\n22.00\n  2\n 33\n23.00\n  3\n24.00\n  4\n"s,           // a temperature without its value, a value twice
        "21.00\n300\n  1\n  2\n22.00\nlink lost\n  3\n23.00\n  4\n"s,  // out of range, a line that is none
        " 17\n21.00\n  1\n\0\0\n22.00\n\0 55\n  2\n23.00\n  3\n"s,     // a headless value, holes
        "21.00\r\n  1\r\n22.00\r\n\r\n  2\r\n23.00\r\n  3\r\n"s,
        "21.00\n"s + std::string(300, ' ') + "  9\n  1\n22.00\n  2\n23.00\n  3\n",
    };
    for (const std::string& log : logs) {
        const auto whole = readingsOf(log);
        for (std::size_t cut = 0; cut < log.size(); ++cut) {
            const std::size_t start = firstLineAfterValueLine(std::string_view(log).substr(cut));
            // Near the log's end no whole value line follows the cut, so there is nothing to
            // compare.
            if (start == kNone) {
                continue;
            }
            // `start` counts from the cut, so both are added. In the first log a cut at 3 leaves
            // "00\n  1\n22.00...", start 7, and reading resumes at byte 10 with 22.00.
            const auto after = readingsOf(std::string_view(log).substr(cut + start));
            // Must stop the test here, since a longer `after` would put the iterator below before
            // the beginning of `whole`.
            ASSERT_LE(after.size(), whole.size()) << log << " cut at " << cut;
            // Compared with the end of `whole`, as the readings before the start are skipped. A
            // start at the log's very end gives no readings and passes.
            EXPECT_TRUE(std::equal(after.begin(), after.end(), whole.end() - static_cast<std::ptrdiff_t>(after.size())))
                << log << " cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace log_reading

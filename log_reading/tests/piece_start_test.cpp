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

constexpr std::size_t kNone = std::string_view::npos;

struct Case {
    const char* name;
    std::string window;
    std::size_t start;
};

TEST(PieceStart, IsTheFirstWholeTemperatureLineAfterTheFirstLineEnd)
{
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

TEST(PieceStart, AfterAValueLineIsTheLineAfterTheFirstWholeValueLineInRange)
{
    const std::string tooLong = "x\n" + std::string(300, ' ') + "  7\n";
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

std::vector<std::pair<std::int32_t, std::uint8_t>> readingsOf(std::string_view log)
{
    std::vector<std::pair<std::int32_t, std::uint8_t>> readings;
    LineSplitter splitter(kLongestLineRead);
    ReadingAssembler assembler;
    splitter.feed(log, [&](const SplitLine& line) {
        const AssembledLine taken = assembler.take(line);
        if (taken.kind == AssembledLine::Kind::Reading) {
            readings.emplace_back(taken.reading.hundredths, taken.reading.value);
        }
    });
    return readings;
}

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
            if (start == kNone) {
                continue;
            }
            const auto after = readingsOf(std::string_view(log).substr(cut + start));
            ASSERT_LE(after.size(), whole.size()) << log << " cut at " << cut;
            EXPECT_TRUE(std::equal(after.begin(), after.end(), whole.end() - static_cast<std::ptrdiff_t>(after.size())))
                << log << " cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace log_reading

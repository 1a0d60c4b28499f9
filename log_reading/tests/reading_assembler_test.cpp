// What a reading is, the same whether the log is read whole once it is
// finished (as log-plot reads it) or followed while it grows, in pieces of
// any size, its last bytes offered after each piece (as log-view reads it).

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/log_reader.h"
#include "log_reading/reading_assembler.h"

namespace log_reading {
namespace {

using Readings = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct Followed {
    Readings readings;
    std::vector<std::string> problems;
};

// The log followed as it grows by `pieceSize` bytes at a time.
Followed follow(const std::string& log, std::size_t pieceSize)
{
    Followed followed;
    LineSplitter splitter(kLongestLineRead);
    ReadingAssembler assembler;
    auto record = [&followed, &assembler](const AssembledLine& line) {
        if (line.kind == AssembledLine::Kind::Reading) {
            followed.readings.emplace_back(line.reading.hundredths, line.reading.value);
        } else if (line.kind == AssembledLine::Kind::Problem) {
            followed.problems.push_back(assembler.problem());
        }
    };
    for (std::size_t at = 0; at < log.size(); at += pieceSize) {
        splitter.feed(std::string_view(log).substr(at, pieceSize),
                      [&](const SplitLine& line) { record(assembler.take(line)); });
        if (splitter.hasTail()) {
            record(assembler.takeTail(splitter.tail()));
        }
    }
    return followed;
}

Readings readWhole(const std::string& log)
{
    std::istringstream in(log);
    const TemperatureLog whole = readLog(in, "log");
    Readings readings;
    for (std::size_t i = 0; i < whole.temperatures.size(); ++i) {
        readings.emplace_back(whole.temperatures[i], whole.values[i]);
    }
    return readings;
}

std::string nuls(std::size_t count)
{
    return std::string(count, '\0');
}

struct Case {
    const char* name;
    std::string log;
    Readings readings;
};

TEST(ReadingAssembler, CountsTheSameReadingsInAGrowingLogAsInTheFinishedOne)
{
    const std::string two = "20.00\n 10\n21.00\n 20\n";
    const Readings twoReadings = {{2000, 10}, {2100, 20}};
    const Case cases[] = {
        {"whole readings", two, twoReadings},
        {"a lone last temperature", two + "22.00\n", twoReadings},
        {"a lone last temperature, no line end", two + "22.00", twoReadings},
        {"a value with no line end", two + "22.00\n 30", {{2000, 10}, {2100, 20}, {2200, 30}}},
        {"a value with its carriage return only", "20.00\r\n 10\r\n21.00\r\n 20\r", twoReadings},
        {"a cut value", two + "22.00\n 3", twoReadings},
        {"a NUL tail", two + nuls(4096), twoReadings},
        {"a NUL hole, then the rest of a reading", nuls(300) + " 42\n" + two, twoReadings},
        {"NUL bytes between the lines", "20.00\n" + nuls(7) + " 10\n" + nuls(3) + "\n21.00\n 20\n", twoReadings},
        {"a value, then NUL bytes", two + "22.00\n 30" + nuls(300), {{2000, 10}, {2100, 20}, {2200, 30}}},
        {"a Windows line of NUL bytes", "20.00\r\n 10\r\n" + nuls(2) + "\r\n21.00\r\n 20\r\n", twoReadings},
        {"NUL bytes before a carriage return", "20.00" + nuls(1) + "\r\n 10" + nuls(1) + "\r\n21.00\r\n 20\r\n",
         twoReadings},
        {"NUL bytes after a carriage return", "20.00\r" + nuls(3) + "\n 10\r\n21.00\r\n 20\r" + nuls(2) + "\n",
         twoReadings},
        {"a last value, NUL bytes, its carriage return", "20.00\n 10\n21.00\r\n 20" + nuls(1) + "\r", twoReadings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readWhole(c.log), c.readings);
        for (std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{5}, c.log.size()}) {
            SCOPED_TRACE("pieces of " + std::to_string(pieceSize));
            const Followed followed = follow(c.log, pieceSize);
            EXPECT_EQ(followed.readings, c.readings);
            EXPECT_EQ(followed.problems, std::vector<std::string>{});
        }
    }
}

// A whole value line already counted, then more than its line end: no log
// the monitor writes, refused as the line it has become, counted once.
TEST(ReadingAssembler, RefusesAValueLineThatGrowsAfterItWasCounted)
{
    const Followed followed = follow("20.00\n 10" + std::string("7\n21.00\n 20\n"), 9);
    EXPECT_EQ(followed.readings, (Readings{{2000, 10}, {2100, 20}}));
    EXPECT_EQ(followed.problems, std::vector<std::string>{R"(not a reading line: " 107")"});
}

}  // namespace
}  // namespace log_reading

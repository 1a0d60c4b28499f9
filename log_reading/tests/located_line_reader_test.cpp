// A log read in pieces cut anywhere says the same: the same readings, each
// at the same place, the same problems on the same lines; and a reader that
// starts at a reading's place takes that reading and the ones after it again.

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "log_reading/located_line_reader.h"
#include "log_reading/log_format.h"

namespace log_reading {
namespace {

using namespace std::string_literals;

struct Located {
    std::int32_t hundredths;
    std::int32_t value;
    std::uint64_t place;

    bool operator==(const Located& other) const
    {
        return hundredths == other.hundredths && value == other.value && place == other.place;
    }
};

struct Read {
    std::vector<Located> readings;
    std::vector<std::string> problems;  // "3: not a reading line: ..."
    std::string cutLastLine;            // "5: 24.0", or empty

    bool operator==(const Read& other) const
    {
        return readings == other.readings && problems == other.problems && cutLastLine == other.cutLastLine;
    }
};

void PrintTo(const Located& reading, std::ostream* out)
{
    *out << reading.hundredths << "/" << reading.value << "@" << reading.place;
}

void PrintTo(const Read& read, std::ostream* out)
{
    for (const Located& reading : read.readings) {
        PrintTo(reading, out);
        *out << " ";
    }
    for (const std::string& problem : read.problems) {
        *out << "[" << problem << "] ";
    }
    *out << "cut: " << read.cutLastLine;
}

// How the bytes after the last line end are taken after each piece fed.
enum class Tail {
    Kept,     // only once the log is finished, as a log still being written is fed
    Stopped,  // a line too long refused at once, as by a reader that stops there (log-plot)
    Followed  // a whole value line taken at once, as by a reader of a log still being written (log-view)
};

// `log` from `start` on, fed in pieces that end at each of `cuts` (offsets in
// `log`), its tail taken after each piece as `tail` says; then finished.
Read readLog(const std::string& log, std::uint64_t start, const std::vector<std::size_t>& cuts, Tail tail)
{
    Read read;
    LocatedLineReader reader;
    const auto onReading = [&read](const Reading& reading, std::uint64_t place) {
        read.readings.push_back({reading.hundredths, reading.value, place});
    };
    const auto onProblem = [&read](const LineProblem& problem) {
        read.problems.push_back(std::to_string(problem.lineNumber) + ": " + problem.message);
    };
    std::size_t from = start;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(log.size());
    for (const std::size_t end : ends) {
        if (end <= from) {
            continue;
        }
        // A copy, so that a line handed over in place must lie in these bytes.
        const std::string piece = log.substr(from, end - from);
        if (tail == Tail::Stopped) {
            reader.feed(piece, from, onReading, onProblem);
        } else {
            reader.feedGrowingLog(piece, from, onReading, onProblem);
        }
        if (tail == Tail::Followed) {
            reader.takeTail(onReading);
        }
        from = end;
    }
    reader.finishLog(onReading);
    if (reader.cutLastLine()) {
        read.cutLastLine = std::to_string(reader.cutLastLine()->lineNumber) + ": " + reader.cutLastLine()->text;
    }
    return read;
}

const std::string kTooLong(kLongestLineRead + 44, 'x');
const std::string kQuotedTooLong = "\"" + std::string(60, 'x') + "\"...";

struct Case {
    const char* name;
    std::string log;
    Read read;  // read whole
};

const Case kCases[] = {
    {"plain", "23.50\n  7\n24.00\n255\n", {{{2350, 7, 0}, {2400, 255, 10}}, {}, ""}},
    {"CR LF line ends and a headless value first",
     "  7\r\n23.50\r\n 42\r\n24.00\r\n  8\r\n",
     {{{2350, 42, 5}, {2400, 8, 17}}, {}, ""}},
    {"NUL holes: a line of them, and before a temperature and a value",
     "23.50\n  7\n\0\0\0\n\0\0"s + "24.00\n\0 42\n"s,
     {{{2350, 7, 0}, {2400, 42, 14}}, {}, ""}},
    {"a NUL hole before the CR of a CR LF",
     "23.50\0\r\n  7\0\0\r\0\n24.00\r\n  8\r\n"s,
     {{{2350, 7, 0}, {2400, 8, 16}}, {}, ""}},
    {"a line too long, and refused once",
     "23.50\n" + kTooLong + "\n  7\n24.00\n  8\n",
     {{{2350, 7, 0}, {2400, 8, 6 + kTooLong.size() + 5}}, {"2: not a reading line: " + kQuotedTooLong}, ""}},
    {"a temperature after a temperature: the first one's reading",
     "23.50\n24.00\n  7\nabc\n25.00\n  8\n",
     {{{2350, 7, 0}, {2500, 8, 20}},
      {"2: expected a value line after the temperature, found: \"24.00\"", "4: not a reading line: \"abc\""},
      ""}},
    {"a cut last line", "23.50\n  7\n24.0", {{{2350, 7, 0}}, {}, "3: 24.0"}},
    {"a whole value line last, with no line end", "23.50\n  7\n24.00\n 42", {{{2350, 7, 0}, {2400, 42, 10}}, {}, ""}},
    {"a lone temperature last", "23.50\n  7\n24.00\n", {{{2350, 7, 0}}, {}, ""}},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class LocatedLineReaderTest : public testing::TestWithParam<Case> {};

TEST_P(LocatedLineReaderTest, SaysTheSameWhereverTheFeedsAreCut)
{
    const Case& c = GetParam();
    ASSERT_EQ(readLog(c.log, 0, {}, Tail::Kept), c.read);
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.log.size(); ++cut) {
        everyByte.push_back(cut);
    }
    for (const Tail tail : {Tail::Kept, Tail::Stopped, Tail::Followed}) {
        SCOPED_TRACE("tail taken as " + std::to_string(static_cast<int>(tail)));
        EXPECT_EQ(readLog(c.log, 0, everyByte, tail), c.read) << "fed a byte at a time";
        for (const std::size_t cut : everyByte) {
            EXPECT_EQ(readLog(c.log, 0, {cut}, tail), c.read) << "cut at " << cut;
        }
    }
}

TEST_P(LocatedLineReaderTest, ReadsEachReadingAgainFromItsPlace)
{
    const Case& c = GetParam();
    const std::vector<Located>& all = c.read.readings;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::vector<Located> after(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
        EXPECT_EQ(readLog(c.log, all[i].place, {}, Tail::Kept).readings, after) << "from reading " << i;
    }
}

// A last line too long that has no line end: refused once, as soon as it is
// too long, by a reader that stops there; a cut last line to one that waits.
TEST(LocatedLineReader, RefusesALineTooLongAtOnceOnlyWhenAsked)
{
    const std::string log = "23.50\n  7\n" + kTooLong;
    const Read stopped{{{2350, 7, 0}}, {"3: not a reading line: " + kQuotedTooLong}, ""};
    const Read waited{{{2350, 7, 0}}, {}, "3: " + kTooLong.substr(0, kLongestLineRead)};
    EXPECT_EQ(readLog(log, 0, {}, Tail::Stopped), stopped);
    EXPECT_EQ(readLog(log, 0, {}, Tail::Kept), waited);
    for (std::size_t cut = 1; cut < log.size(); ++cut) {
        EXPECT_EQ(readLog(log, 0, {cut}, Tail::Stopped), stopped) << "cut at " << cut;
        EXPECT_EQ(readLog(log, 0, {cut}, Tail::Followed), waited) << "followed, cut at " << cut;
    }
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string(info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Logs, LocatedLineReaderTest, testing::ValuesIn(kCases), caseName);

}  // namespace
}  // namespace log_reading

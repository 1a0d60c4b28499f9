// The lines the monitor writes are read at once from their bytes; every other
// line goes the general way. Both ways must say the same of every line: the
// same kind, number, line count and message, in every state of a log.

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "log_reading/line_checker.h"
#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/reading_assembler.h"

namespace log_reading {
namespace {

using namespace std::string_literals;

struct Line {
    std::string text;
    bool common;  // read at once, in the state that expects its kind
};

// Every kind of line a log may hold, the awkward ones beside the common.
const std::vector<Line> kLines = {
    {"0.00", true},
    {"9.99", true},
    {"23.50", true},
    {"163.83", true},
    {"16383.00", true},
    {"  0", true},
    {"  7", true},
    {" 42", true},
    {"255", true},
    {"23.50\r", true},
    {"  7\r", true},
    {"255\r", true},
    {"16383.01", false},
    {"99999.99", false},
    {"163830.00", false},
    {"256", false},
    {"999", false},
    {"-0.00", false},
    {"-1", false},
    {"05.00", false},
    {"00.00", false},
    {"023.50", false},
    {"007", false},
    {" 07", false},
    {"042", false},
    {"  -", false},
    {"   ", false},
    {"", false},
    {"\r", false},
    {"\r\r", false},
    {"23.50\r\r", false},
    {"  7\r\r", false},
    {"23.5", false},
    {"23.", false},
    {".50", false},
    {"23.500", false},
    {"2 .50", false},
    {"23,50", false},
    {"23.5a", false},
    {"1.2.34", false},
    {"+1.00", false},
    {" 1.00", false},
    {"1.00 ", false},
    {"  7 ", false},
    {" 7", false},
    {"7", false},
    {"2550", false},
    {"\t42", false},
    {"4\x00"
     "2"s,
     false},
    {"23\x00"
     ".50"s,
     false},
    {"2\x00"
     "3.50"s,
     false},
    {"\xff\xfe\xfd", false},
    {"23.5\xb5", false},
    {"abc", false},
    {"4\r2", false},
    {"\r42", false},
    {"1.0\r0", false},
    {std::string(kLongestLineRead, '7'), false},
    {std::string(kLongestLineRead + 1, '7'), false},
    {"23.50" + std::string(kLongestLineRead, ' '), false},
    {std::string(kLongestLineRead - 3, '1') + ".00", false},
};

void expectSameChecks(const LineChecker& general, const LineChecker& common, const CheckedLine& expected, LineKind kind,
                      std::int32_t number)
{
    EXPECT_EQ(expected.kind, kind);
    EXPECT_EQ(expected.number, number);
    EXPECT_EQ(expected.problem, "");
    EXPECT_EQ(common.lineNumber(), general.lineNumber());
    EXPECT_EQ(common.expectingValue(), general.expectingValue());
}

// `checker` as it is, given `line` both ways; then both go on with `after`,
// which shows that they were left in the same state.
void expectSameBothWays(const LineChecker& checker, const std::string& line, bool common,
                        const std::vector<Line>& after)
{
    LineChecker general = checker;
    LineChecker atOnce = checker;
    const bool wasExpectingValue = checker.expectingValue();
    const CheckedLine expected = general.check(line);
    std::int32_t number = -1;
    if (atOnce.checkCommon(line, number)) {
        expectSameChecks(general, atOnce, expected, wasExpectingValue ? LineKind::Value : LineKind::Temperature,
                         number);
    } else {
        EXPECT_EQ(atOnce.lineNumber(), checker.lineNumber());
        EXPECT_EQ(atOnce.expectingValue(), checker.expectingValue());
        const CheckedLine checked = atOnce.check(line);
        EXPECT_EQ(checked.kind, expected.kind);
        EXPECT_EQ(checked.number, expected.number);
        EXPECT_EQ(checked.problem, expected.problem);
    }
    EXPECT_EQ(common, number != -1) << "expected " << (common ? "at once" : "the general way");
    for (const Line& next : after) {
        const CheckedLine a = general.check(next.text);
        const CheckedLine b = atOnce.check(next.text);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.number, b.number);
        EXPECT_EQ(a.problem, b.problem);
    }
}

TEST(CommonLines, SayTheSameAsTheGeneralWayOfEveryLineInEveryState)
{
    const std::vector<Line> after = {{" 42", true}, {"23.50", true}, {"  7", true}};
    LineChecker fresh;
    LineChecker afterTemperature;
    afterTemperature.check("23.50");
    LineChecker afterReading = afterTemperature;
    afterReading.check("  7");
    LineChecker afterProblem = afterTemperature;
    afterProblem.check("abc");
    for (const Line& line : kLines) {
        SCOPED_TRACE(testing::PrintToString(line.text));
        const bool temperature = line.text.find('.') != std::string::npos;
        expectSameBothWays(fresh, line.text, line.common && temperature, after);
        expectSameBothWays(afterReading, line.text, line.common && temperature, after);
        expectSameBothWays(afterTemperature, line.text, line.common && !temperature, after);
        expectSameBothWays(afterProblem, line.text, line.common && !temperature, after);
    }
}

// What the general way alone makes of a log's lines, as the assembler would
// without reading any line at once.
class GeneralAssembly {
public:
    AssembledLine take(const SplitLine& line)
    {
        if (line.onlyNulBytes) {
            checker_.skipLine();
            return {};
        }
        const CheckedLine checked = line.tooLong ? checker_.checkTooLong(line.text) : checker_.check(line.text);
        switch (checked.kind) {
        case LineKind::Temperature:
            temperature_ = checked.number;
            return {};
        case LineKind::Value:
            return {AssembledLine::Kind::Reading, {temperature_, static_cast<std::uint8_t>(checked.number)}};
        case LineKind::HeadlessValue:
            return {};
        case LineKind::Problem:
            break;
        }
        problem_ = checked.problem;
        return {AssembledLine::Kind::Problem, {}};
    }
    const std::string& problem() const { return problem_; }
    std::uint64_t lineNumber() const { return checker_.lineNumber(); }

private:
    LineChecker checker_;
    std::int32_t temperature_ = 0;
    std::string problem_;
};

// `log` cut into lines, in pieces of `pieceSize` bytes, each line taken by
// the assembler and by the general way alone: the same outcome, reading,
// message and line number each time. A line longer than `longestLine` is
// refused by its start, even where that start is a reading line.
void expectSameAssembly(const std::string& log, std::size_t pieceSize, std::size_t longestLine = kLongestLineRead)
{
    LineSplitter splitter(longestLine);
    ReadingAssembler assembler;
    GeneralAssembly general;
    std::uint64_t readings = 0;
    auto take = [&](const SplitLine& line) {
        const AssembledLine expected = general.take(line);
        const AssembledLine taken = assembler.take(line);
        ASSERT_EQ(taken.kind, expected.kind) << "line " << general.lineNumber();
        EXPECT_EQ(taken.reading.hundredths, expected.reading.hundredths);
        EXPECT_EQ(taken.reading.value, expected.reading.value);
        if (expected.kind == AssembledLine::Kind::Problem) {
            EXPECT_EQ(assembler.problem(), general.problem());
        }
        EXPECT_EQ(assembler.lineNumber(), general.lineNumber());
        readings += expected.kind == AssembledLine::Kind::Reading ? 1 : 0;
    };
    for (std::size_t at = 0; at < log.size(); at += pieceSize) {
        splitter.feed(std::string_view(log).substr(at, pieceSize), take);
    }
    if (splitter.hasTail()) {
        take(splitter.tail());
    }
    EXPECT_GT(readings, 0U);
}

std::string commonTemperature(std::mt19937& random)
{
    const int hundredths = std::uniform_int_distribution<int>(0, 16383)(random);
    return std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) +
           std::to_string(hundredths % 10);
}

std::string commonValue(std::mt19937& random)
{
    std::string value = std::to_string(std::uniform_int_distribution<int>(0, 255)(random));
    return std::string(kValueFieldWidth - value.size(), ' ') + value;
}

// Mostly the monitor's own readings, with any line of kLines now and then,
// lines lost, line ends of both kinds, holes of NUL bytes at line ends.
std::string mixedLog(std::mt19937& random, int lines)
{
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::size_t> anyLine(0, kLines.size() - 1);
    std::string log;
    bool valueNext = false;
    for (int i = 0; i < lines; ++i) {
        const int roll = percent(random);
        if (roll < 3) {
            log += kLines[anyLine(random)].text;
        } else if (roll < 5) {
            log += std::string(std::uniform_int_distribution<std::size_t>(1, 600)(random), '\0');
            continue;
        } else if (roll < 7) {
            valueNext = !valueNext;  // a line lost
            continue;
        } else {
            log += valueNext ? commonValue(random) : commonTemperature(random);
            valueNext = !valueNext;
        }
        log += percent(random) < 20 ? "\r\n" : "\n";
    }
    return log;
}

TEST(CommonLines, ALogOfEveryKindOfLineReadsTheSameBothWays)
{
    std::string log;
    for (const Line& line : kLines) {
        log += "23.50\n" + line.text + "\n  7\n" + line.text + "\n";
    }
    for (std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
        SCOPED_TRACE(pieceSize);
        expectSameAssembly(log, pieceSize);
        expectSameAssembly("  7\n" + log + "23.4", pieceSize);
        // "23.50" is all that is kept of "23.500" or of "23.50\r".
        expectSameAssembly(log, pieceSize, std::string_view("23.50").size());
    }
}

TEST(CommonLines, RandomMixedLogsReadTheSameBothWays)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round) {
        const std::string log = mixedLog(random, 2000);
        const std::size_t pieceSize = std::uniform_int_distribution<std::size_t>(1, 5000)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", pieces of " + std::to_string(pieceSize));
        expectSameAssembly(log, pieceSize);
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace log_reading

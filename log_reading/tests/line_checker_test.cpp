// A log checked one line at a time, as a program following a growing log
// meets it: each line's kind and number, or the problem in log-plot's words,
// and a bad line that leaves the checker ready for the line that should
// have come.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "log_reading/line_checker.h"

namespace log_reading {
namespace {

struct Expected {
    const char* line;
    LineKind kind;
    std::int32_t number;
    std::string problem;
};

void expectLines(const std::vector<Expected>& lines)
{
    LineChecker checker;
    std::uint64_t lineNumber = 0;
    for (const Expected& expected : lines) {
        SCOPED_TRACE(expected.line);
        const CheckedLine checked = checker.check(expected.line);
        EXPECT_EQ(checked.kind, expected.kind);
        EXPECT_EQ(checked.number, expected.number);
        EXPECT_EQ(checked.problem, expected.problem);
        EXPECT_EQ(checker.lineNumber(), ++lineNumber);
    }
}

TEST(LineChecker, TakesReadingsInTurnAndDropsACarriageReturn)
{
    expectLines({
        {"23.50", LineKind::Temperature, 2350, ""},
        {"  7", LineKind::Value, 7, ""},
        {"0.00\r", LineKind::Temperature, 0, ""},
        {"255\r", LineKind::Value, 255, ""},
        {"16383.00", LineKind::Temperature, 1'638'300, ""},
        {" 42", LineKind::Value, 42, ""},
    });
}

TEST(LineChecker, NamesTheProblemAndStillExpectsTheLineThatShouldHaveCome)
{
    expectLines({
        {"abc", LineKind::Problem, 0, R"(not a reading line: "abc")"},
        {"\r", LineKind::Problem, 0, R"(not a reading line: "")"},
        {" 42", LineKind::Problem, 0, R"(expected a temperature line, found a value: " 42")"},
        {"16383.01", LineKind::Problem, 0, R"(temperature out of range 0.00..16383.00: "16383.01")"},
        {"20.00", LineKind::Temperature, 2000, ""},
        {"21.00", LineKind::Problem, 0, R"(expected a value line after the temperature, found: "21.00")"},
        {"256", LineKind::Problem, 0, R"(value out of range 0..255: "256")"},
        {"\t42\x01", LineKind::Problem, 0, R"(not a reading line: "\x0942\x01")"},
        {" 10", LineKind::Value, 10, ""},
        {"21.00", LineKind::Temperature, 2100, ""},
    });
}

// The log emptied under its writer between a temperature line and its value
// line starts with that value: the rest of a reading, not a bad line. Only
// the first line can be that.
TEST(LineChecker, TakesAValueAsTheFirstLineForTheRestOfAReading)
{
    expectLines({
        {" 42\r", LineKind::HeadlessValue, 42, ""},
        {"23.50", LineKind::Temperature, 2350, ""},
        {"  7", LineKind::Value, 7, ""},
        {" 42", LineKind::Problem, 0, R"(expected a temperature line, found a value: " 42")"},
    });
    expectLines({
        {"256", LineKind::Problem, 0, R"(value out of range 0..255: "256")"},
    });
}

TEST(LineChecker, KnowsWhetherAValueIsDue)
{
    LineChecker checker;
    EXPECT_EQ(checker.lineNumber(), 0u);
    EXPECT_FALSE(checker.expectingValue());
    checker.check("20.00");
    EXPECT_TRUE(checker.expectingValue());
    checker.check("abc");
    EXPECT_TRUE(checker.expectingValue());
    checker.check(" 10");
    EXPECT_FALSE(checker.expectingValue());
}

}  // namespace
}  // namespace log_reading

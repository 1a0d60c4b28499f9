// Temperature words as the board sends them, decoded and printed as the
// monitor prints them.
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

#include "link/reading_record.h"
#include "log_reading/line_checker.h"
#include "log_reading/number_format.h"
#include "monitor/reading_lines.h"

namespace {

struct DecodeCase {
    std::uint8_t first;
    std::uint8_t second;
    float value;
    const char* printed;
};

class DecodeTemperature : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTemperature, GivesTheSinglePrecisionValueAndItsTwoDecimalText)
{
    const DecodeCase& c = GetParam();
    auto word = static_cast<std::uint16_t>(c.first | (c.second << 8));

    float temp = decodeTemperature(word);
    std::ostringstream line;
    writeTemperatureLine(line, temp);

    EXPECT_EQ(temp, c.value);  // bit for bit: one rounding to single precision
    EXPECT_EQ(line.str(), std::string(c.printed) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Words, DecodeTemperature,
    testing::Values(DecodeCase{0x00, 0x00, 0.0f, "0.00"}, DecodeCase{0xFF, 0x3F, 16383.0f, "16383.00"},
                    DecodeCase{0x00, 0x40, 0.0f, "0.00"}, DecodeCase{0xFF, 0x7F, 1638.300048828125f, "1638.30"},
                    DecodeCase{0xFF, 0xBF, 163.8300018310547f, "163.83"},
                    DecodeCase{0xFF, 0xFF, 16.382999420166016f, "16.38"}, DecodeCase{0xD2, 0x04, 1234.0f, "1234.00"},
                    DecodeCase{0xD2, 0x84, 12.34000015258789f, "12.34"}, DecodeCase{0xEB, 0x40, 23.5f, "23.50"},
                    DecodeCase{0x29, 0xC9, 2.3450000286102295f, "2.35"},
                    DecodeCase{0xED, 0xC3, 1.0049999952316284f, "1.00"},
                    DecodeCase{0x05, 0x80, 0.05000000074505806f, "0.05"},
                    // The bytes of 0x04D2 the other way round.
                    DecodeCase{0x04, 0xD2, 4.612f, "4.61"}));

// Every word decodes, and by a division done in double: multiplying by 0.1,
// 0.01 or 0.001 instead gives another float for some of them.
TEST(DecodeTemperature, EveryWordIsTheMagnitudeDividedByItsPowerOfTen)
{
    const double divisors[] = {1.0, 10.0, 100.0, 1000.0};
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        double expected = (word & 0x3FFF) / divisors[word >> 14];
        ASSERT_EQ(decodeTemperature(static_cast<std::uint16_t>(word)), static_cast<float>(expected)) << word;
    }
}

// The line is the C library's "%.2f" of the value widened to double, for
// every word the board can send.
TEST(TemperatureLine, IsTheTwoDecimalFixedTextOfEveryWord)
{
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        float temp = decodeTemperature(static_cast<std::uint16_t>(word));
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.2f\n", static_cast<double>(temp));
        std::ostringstream line;
        writeTemperatureLine(line, temp);
        ASSERT_EQ(line.str(), expected) << word;
    }
}

TEST(ValueLine, IsRightAlignedInThreeColumns)
{
    const std::pair<std::uint8_t, const char*> cases[] = {{0, "  0\n"}, {7, "  7\n"}, {42, " 42\n"}, {255, "255\n"}};
    for (const auto& [value, text] : cases) {
        std::ostringstream line;
        writeValueLine(line, value);
        EXPECT_EQ(line.str(), text);
    }
}

// The log tools read every pair of lines the monitor can write as a reading,
// and show its temperature as the very text of the line.
TEST(ReadingLines, AreReadBackByTheLogToolsAsTheyWereWritten)
{
    log_reading::LineChecker checker;
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        std::ostringstream lines;
        writeTemperatureLine(lines, decodeTemperature(static_cast<std::uint16_t>(word)));
        const std::string temperatureLine = lines.str().substr(0, lines.str().size() - 1);
        const auto value = static_cast<std::uint8_t>(word);
        lines.str("");
        writeValueLine(lines, value);
        const std::string valueLine = lines.str().substr(0, lines.str().size() - 1);

        const log_reading::CheckedLine temperature = checker.check(temperatureLine);
        ASSERT_EQ(temperature.kind, log_reading::LineKind::Temperature) << temperatureLine << temperature.problem;
        ASSERT_EQ(log_reading::formatHundredths(temperature.number), temperatureLine);
        const log_reading::CheckedLine checkedValue = checker.check(valueLine);
        ASSERT_EQ(checkedValue.kind, log_reading::LineKind::Value) << valueLine << checkedValue.problem;
        ASSERT_EQ(checkedValue.number, value);
    }
}

}  // namespace

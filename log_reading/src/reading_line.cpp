#include "log_reading/reading_line.h"

#include "log_reading/log_format.h"

namespace log_reading {

namespace {

// Absurdly long digit runs stop growing here instead of overflowing; anything
// this large is out of range anyway.
constexpr std::int64_t kSaturatedNumber = 1'000'000'000'000'000;
constexpr std::int64_t kNotDigits = -1;
constexpr int kDecimalBase = 10;

// The number a run of digits spells, or kNotDigits when `text` is empty or
// holds anything else.
std::int64_t digitsValue(std::string_view text)
{
    if (text.empty()) {
        return kNotDigits;
    }
    std::int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return kNotDigits;
        }
        number = number * kDecimalBase + (c - '0');
        if (number > kSaturatedNumber) {
            number = kSaturatedNumber;
        }
    }
    return number;
}

// "23.50": digits, a point, exactly two decimals.
ReadingLine asTemperature(std::string_view line, std::size_t point)
{
    const std::int64_t whole = digitsValue(line.substr(0, point));
    const std::int64_t decimals = digitsValue(line.substr(point + 1));
    if (whole == kNotDigits || decimals == kNotDigits) {
        return {LineForm::Unknown, 0};
    }
    return {LineForm::Temperature, whole * kHundredthsPerDegree + decimals};
}

// "  7", " 42", "255": digits pushed to the right of a three-character field.
ReadingLine asValue(std::string_view line)
{
    const std::size_t firstDigit = line.find_first_not_of(' ');
    const std::int64_t value = firstDigit == std::string_view::npos ? kNotDigits : digitsValue(line.substr(firstDigit));
    if (value == kNotDigits) {
        return {LineForm::Unknown, 0};
    }
    return {LineForm::Value, value};
}

}  // namespace

ReadingLine classifyLine(std::string_view line)
{
    const std::size_t point = line.find(kDecimalPoint);
    if (point != std::string_view::npos && line.size() - point - 1 == kTemperatureDecimals) {
        return asTemperature(line, point);
    }
    if (line.size() == kValueFieldWidth) {
        return asValue(line);
    }
    return {LineForm::Unknown, 0};
}

}  // namespace log_reading

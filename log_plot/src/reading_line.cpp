#include "reading_line.h"

#include "log_format.h"

namespace log_plot {

namespace {

// Absurdly long digit runs stop growing here instead of overflowing; anything
// this large is out of range anyway.
constexpr std::int64_t kSaturatedNumber = 1'000'000'000'000'000;
constexpr std::int64_t kNotDigits = -1;
constexpr int kDecimalBase = 10;

// The number a run of digits spells, or kNotDigits when `text` is empty or
// holds anything else.
std::int64_t digits_value(std::string_view text)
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
ReadingLine as_temperature(std::string_view line, std::size_t point)
{
    const std::int64_t whole = digits_value(line.substr(0, point));
    const std::int64_t decimals = digits_value(line.substr(point + 1));
    if (whole == kNotDigits || decimals == kNotDigits) {
        return {LineForm::unknown, 0};
    }
    return {LineForm::temperature, whole * kHundredthsPerDegree + decimals};
}

// "  7", " 42", "255": digits pushed to the right of a three-character field.
ReadingLine as_value(std::string_view line)
{
    const std::size_t first_digit = line.find_first_not_of(' ');
    const std::int64_t value =
        first_digit == std::string_view::npos ? kNotDigits : digits_value(line.substr(first_digit));
    if (value == kNotDigits) {
        return {LineForm::unknown, 0};
    }
    return {LineForm::value, value};
}

}  // namespace

ReadingLine classify_line(std::string_view line)
{
    const std::size_t point = line.find('.');
    if (point != std::string_view::npos && line.size() - point - 1 == kTemperatureDecimals) {
        return as_temperature(line, point);
    }
    if (line.size() == kValueFieldWidth) {
        return as_value(line);
    }
    return {LineForm::unknown, 0};
}

}  // namespace log_plot

#include "reading_line.h"

#include "log_format.h"

#include <algorithm>

namespace log_plot {

namespace {

// Absurdly long digit runs stop growing here instead of overflowing; anything
// this large is out of range anyway.
constexpr std::int64_t kSaturatedNumber = 1'000'000'000'000'000;
constexpr int kDecimalBase = 10;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

std::int64_t digits_to_number(std::string_view digits) {
    std::int64_t number = 0;
    for (char digit : digits) {
        number = std::min(number * kDecimalBase + (digit - '0'), kSaturatedNumber);
    }
    return number;
}

// "23.50": digits, a point, exactly two decimals.
bool is_temperature_form(std::string_view line, std::size_t point) {
    return point != std::string_view::npos && all_digits(line.substr(0, point)) &&
           line.size() - point - 1 == kTemperatureDecimals && all_digits(line.substr(point + 1));
}

// "  7", " 42", "255": digits pushed to the right of a three-character field.
bool is_value_form(std::string_view line, std::size_t first_digit) {
    return line.size() == kValueFieldWidth && first_digit != std::string_view::npos &&
           all_digits(line.substr(first_digit));
}

}  // namespace

ReadingLine classify_line(std::string_view line) {
    const std::size_t point = line.find('.');
    if (is_temperature_form(line, point)) {
        const std::int64_t whole = digits_to_number(line.substr(0, point));
        const std::int64_t hundredths = digits_to_number(line.substr(point + 1));
        return {LineForm::temperature,
                std::min(whole * kHundredthsPerDegree + hundredths, kSaturatedNumber)};
    }
    const std::size_t first_digit = line.find_first_not_of(' ');
    if (is_value_form(line, first_digit)) {
        return {LineForm::value, digits_to_number(line.substr(first_digit))};
    }
    return {LineForm::unknown, 0};
}

}  // namespace log_plot

#pragma once

#include <cstdint>
#include <string_view>

namespace log_reading {

enum class LineForm {
    Temperature,
    Value,
    Unknown
};

struct ReadingLine {
    LineForm form;
    std::int64_t number;  // hundredths for a temperature, the value itself for a value
};

// Tells which of the two log lines `line` is (its line end already removed).
// The range is not checked here, so the reader can tell a value that is too
// large apart from a line that is no reading at all.
ReadingLine classifyLine(std::string_view line);

}  // namespace log_reading

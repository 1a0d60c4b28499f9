#include "log_view/log_line_reader.h"

LineOutcome LogLineReader::take(std::string_view line, bool tooLong)
{
    // A line too long is refused by its start, which may look like a reading.
    log_reading::CheckedLine checked = tooLong ? checker_.checkTooLong(line) : checker_.check(line);
    switch (checked.kind) {
    case log_reading::LineKind::Temperature:
        reading_.hundredths = checked.number;
        return LineOutcome::AwaitingValue;
    case log_reading::LineKind::Value:
        // The checker has kept the value within 0..255.
        reading_.value = static_cast<std::uint8_t>(checked.number);
        return LineOutcome::Reading;
    case log_reading::LineKind::Problem:
        break;
    }
    problem_ = std::move(checked.problem);
    return LineOutcome::Problem;
}

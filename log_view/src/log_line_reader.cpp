/*
 * Maps an assembled line's kind to the outcome callers act on, keeping a finished reading's two
 * numbers in reading_ before reporting it.
 */
#include "log_view/log_line_reader.h"

namespace log_view {

LineOutcome LogLineReader::outcomeOf(const log_reading::AssembledLine& line)
{
    switch (line.kind) {
    case log_reading::AssembledLine::Kind::Nothing:
        return LineOutcome::NoReading;
    case log_reading::AssembledLine::Kind::Reading:
        reading_.hundredths = line.reading.hundredths;
        reading_.value = line.reading.value;
        return LineOutcome::Reading;
    case log_reading::AssembledLine::Kind::Problem:
        break;
    }
    // Also reached by a kind the switch does not name.
    return LineOutcome::Problem;
}

}  // namespace log_view

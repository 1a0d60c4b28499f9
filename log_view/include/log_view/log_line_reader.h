// Turns the log's lines, one at a time, into readings, by the log tools'
// shared rule of what a reading is (reading_assembler.h).
#pragma once

#include <cstdint>
#include <string>

#include "log_reading/line_splitter.h"
#include "log_reading/reading_assembler.h"
#include "log_view/reading_store.h"

namespace log_view {

enum class LineOutcome {
    NoReading,  // a line that completes no reading (a temperature, say), with nothing wrong
    Reading,    // the value line that completes a reading
    Problem     // not what the log should hold here
};

class LogLineReader {
public:
    // Each line the splitter ends, in order.
    LineOutcome take(const log_reading::SplitLine& line) { return outcomeOf(assembler_.take(line)); }
    // What follows the last line end so far, after each look: a whole value
    // line there completes its reading at once, as log-plot counts it in a
    // log that ends there.
    LineOutcome takeTail(const log_reading::SplitLine& tail) { return outcomeOf(assembler_.takeTail(tail)); }
    // For a log that starts again from its first line.
    void reset() { *this = LogLineReader(); }

    // After LineOutcome::Reading.
    Reading reading() const { return reading_; }
    // After LineOutcome::Problem: what is wrong, with the line quoted.
    const std::string& problem() const { return assembler_.problem(); }
    // True between a temperature line and the value line that completes it.
    bool awaitingValue() const { return assembler_.loneTemperature().has_value(); }
    // True when the first line was a value line, left out as the rest of a
    // reading or refused as out of range: one that begins a piece of a log
    // read apart was no first line of the log, and reads otherwise there.
    bool tookValueFirst() const { return assembler_.valueFirst(); }
    // The number of the line last taken, 1 for the first.
    std::uint64_t lineNumber() const { return assembler_.lineNumber(); }

private:
    LineOutcome outcomeOf(const log_reading::AssembledLine& line);

    log_reading::ReadingAssembler assembler_;
    Reading reading_{};
};

}  // namespace log_view

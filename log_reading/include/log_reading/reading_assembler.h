// What a reading is, for every tool that reads the monitor's log, so that
// log-plot's chart of a log and log-view's page of it count the same
// readings. The user guide's "What a reading is" (docs/log-plot.md) says it in words:
// - a reading is a temperature line followed by its value line;
// - NUL bytes at the ends of a line are a hole in the file, no part of the
//   line, and a line of them alone is no line (line_splitter.h); before the
//   "\r" of a "\r\n" line end or after it alike, so that a log from Windows
//   reads as its LF twin does;
// - a temperature line whose value line has not come (the last line of a run
//   that ended inside a reading, or of a log being written) is no reading yet;
// - a value line before any other line is the rest of a reading whose
//   temperature line went when the log was emptied under its writer: left out;
// - the log's last bytes, when they have no line end, count when they are a
//   whole value line completing a reading (nothing but its line end can
//   follow them), and are otherwise a line still to come, or cut.
// None of this depends on whether the log is still being written: a half
// record counts for nothing until it is whole, and then counts once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log_reading/line_checker.h"
#include "log_reading/line_splitter.h"
#include "log_reading/reading.h"

namespace log_reading {

struct AssembledLine {
    enum class Kind {
        Nothing,  // no reading completed by this line, and nothing wrong with it
        Reading,
        Problem
    };
    Kind kind = Kind::Nothing;
    Reading reading{};  // for a reading
};

// A line of the log left out of the readings, as a notice quotes it.
struct LeftOutLine {
    std::uint64_t lineNumber;
    std::string text;
};

// Takes the lines of a log in order and says which of them complete a
// reading. It never throws, so a program that follows a growing log can
// report a bad line and go on; a bad line changes nothing else.
class ReadingAssembler {
public:
    // Each line the splitter ends, in order.
    AssembledLine take(const SplitLine& line)
    {
        if (takenTail_ || line.onlyNulBytes) {
            return takeUnusual(line);
        }
        std::int32_t number = 0;
        const bool wasExpectingValue = checker_.expectingValue();
        if (!line.tooLong && checker_.checkCommon(line.text, number)) {
            return wasExpectingValue ? reading(number) : temperature(number, line);
        }
        return takeChecked(line);
    }
    // The log's bytes after its last line end so far, as the splitter holds
    // them. When they are a whole value line after a temperature, its reading
    // is whole now; the line end that may follow adds nothing. Taken once,
    // however often it is offered.
    AssembledLine takeTail(const SplitLine& tail);
    // The line still being gathered, once it is longer than any reading
    // line (LineSplitter::tailTooLong()): refused now, so that a reader that
    // stops at a problem need not wait for the rest of it, and taken as
    // nothing once its line end comes.
    AssembledLine takeTooLongTail(const SplitLine& tail);
    // The bytes after a finished log's last line end: a value line completes
    // its reading, as takeTail() takes it; anything else is taken as a line,
    // and a Problem then is a cut last line.
    AssembledLine takeLastLine(const SplitLine& tail);

    // After a problem: what is wrong, quoting the line: not a reading line: "abc"
    const std::string& problem() const { return problem_; }
    // The number of the line taken last, 1 for the first; 0 before any.
    std::uint64_t lineNumber() const { return checker_.lineNumber(); }
    // True between a temperature line and the value line that completes it.
    bool expectingValue() const { return checker_.expectingValue(); }
    // Where the temperature line taken last begins (SplitLine::start).
    std::uint64_t temperatureStart() const { return temperatureStart_; }
    // The last temperature line taken, while its value line has not come.
    std::optional<LeftOutLine> loneTemperature() const;
    // A value line that came first, left out.
    const std::optional<LeftOutLine>& headlessValue() const { return headlessValue_; }
    // Whether the first line was a value line, left out or refused as out of range (LineChecker::valueFirst).
    bool valueFirst() const { return checker_.valueFirst(); }

    // For a log that starts again from its first line.
    void reset() { *this = ReadingAssembler(); }

private:
    // A line after a tail taken as a reading, or a hole's NUL bytes.
    AssembledLine takeUnusual(const SplitLine& line);
    AssembledLine takeChecked(const SplitLine& line);
    AssembledLine problem(std::string what);
    AssembledLine temperature(std::int32_t hundredths, const SplitLine& line)
    {
        temperature_ = hundredths;
        temperatureLine_ = checker_.lineNumber();
        temperatureStart_ = line.start;
        return {};
    }
    // The checker has kept the value within 0..255.
    AssembledLine reading(std::int32_t value) const
    {
        return {AssembledLine::Kind::Reading, {temperature_, static_cast<std::uint8_t>(value)}};
    }

    LineChecker checker_;
    std::int32_t temperature_ = 0;  // hundredths, of the temperature line taken last
    std::uint64_t temperatureLine_ = 0;
    std::uint64_t temperatureStart_ = 0;  // its SplitLine::start
    std::optional<LeftOutLine> headlessValue_;
    std::optional<std::string> takenTail_;  // a tail taken as a reading, its text without a "\r"
    bool tooLongTailTaken_ = false;         // the line being gathered was refused already
    std::string problem_;
};

}  // namespace log_reading

#include "log_reading/reading_assembler.h"

#include <utility>

#include "log_reading/line_end.h"
#include "log_reading/number_format.h"
#include "quoted_line.h"

namespace log_reading {

AssembledLine ReadingAssembler::takeUnusual(const SplitLine& line)
{
    if (takenTail_) {
        const bool isTakenTail = !line.tooLong && withoutCarriageReturn(line.text) == *takenTail_;
        takenTail_.reset();
        if (isTakenTail) {
            return {};  // the line end of the reading already taken
        }
        // More than a line end after a whole value line: the monitor never
        // writes that. The reading stays counted; the line is refused.
        return problem("not a reading line: " + quotedLine(line.text));
    }
    checker_.skipLine();  // a hole's NUL bytes alone
    return {};
}

AssembledLine ReadingAssembler::takeChecked(const SplitLine& line)
{
    if (line.tooLong && tooLongTailTaken_) {
        tooLongTailTaken_ = false;
        return {};  // refused while it grew
    }
    // A line too long is refused by its start, which may look like a reading.
    CheckedLine checked = line.tooLong ? checker_.checkTooLong(line.text) : checker_.check(line.text);
    switch (checked.kind) {
    case LineKind::Temperature:
        return temperature(checked.number, line);
    case LineKind::Value:
        return reading(checked.number);
    case LineKind::HeadlessValue:
        headlessValue_ = LeftOutLine{checker_.lineNumber(), std::string(withoutCarriageReturn(line.text))};
        return {};
    case LineKind::Problem:
        break;
    }
    return problem(std::move(checked.problem));
}

AssembledLine ReadingAssembler::problem(std::string what)
{
    problem_ = std::move(what);
    return {AssembledLine::Kind::Problem, {}};
}

AssembledLine ReadingAssembler::takeTooLongTail(const SplitLine& tail)
{
    if (tooLongTailTaken_) {
        return {};
    }
    const AssembledLine refused = take(tail);
    tooLongTailTaken_ = true;
    return refused;
}

AssembledLine ReadingAssembler::takeLastLine(const SplitLine& tail)
{
    const AssembledLine asTail = takeTail(tail);
    return asTail.kind == AssembledLine::Kind::Reading ? asTail : take(tail);
}

AssembledLine ReadingAssembler::takeTail(const SplitLine& tail)
{
    if (takenTail_ || tail.tooLong || tail.text.empty() || !checker_.expectingValue()) {
        return {};
    }
    // Tried on a copy: bytes that are not a whole value line yet may be one
    // once the rest of them comes, and are then taken as a line.
    LineChecker trial = checker_;
    const CheckedLine checked = trial.check(tail.text);
    if (checked.kind != LineKind::Value) {
        return {};
    }
    checker_ = trial;
    takenTail_ = std::string(withoutCarriageReturn(tail.text));
    return reading(checked.number);
}

std::optional<LeftOutLine> ReadingAssembler::loneTemperature() const
{
    if (!checker_.expectingValue()) {
        return std::nullopt;
    }
    return LeftOutLine{temperatureLine_, formatHundredths(temperature_)};
}

}  // namespace log_reading

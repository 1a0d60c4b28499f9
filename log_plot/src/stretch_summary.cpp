/*
 * Cuts a log into stretches that start at temperature lines, then reads one stretch in blocks of
 * bytes and folds its readings into a summary. findStretchStarts picks the cuts; readStretch feeds
 * a StretchVisitor, whose feed and finishLog hand each reading to reading(). The visitor writes
 * straight into the caller's summary, whose problem field, once set, stops everything after it.
 */
#include "stretch_summary.h"

#include <algorithm>
#include <array>
#include <vector>

#include "log_reading/piece_start.h"
#include "reading_spool.h"

namespace log_plot {

namespace {

// Bytes read at a time along a stretch.
constexpr std::size_t kReadBytes = std::size_t{256} << 10;
// Bytes looked at for a temperature line to start a stretch at: a log has
// dozens of them in that much; a stretch of something else is not cut.
constexpr std::size_t kSearchBytes = 1024;

std::optional<StretchStart> temperatureLineAfter(LogFile& file, std::uint64_t offset)
{
    std::array<char, kSearchBytes> window{};
    const std::string_view bytes(window.data(), file.readAt(offset, window.data(), window.size()));
    const std::size_t lineStart = log_reading::firstTemperatureLineStart(bytes);
    if (lineStart == std::string_view::npos) {
        return std::nullopt;
    }
    // With no line end left in the window, find gives npos and substr clamps the count, so the
    // line is whatever remains.
    const std::string_view line = bytes.substr(lineStart, bytes.find('\n', lineStart) - lineStart);
    return StretchStart{offset + lineStart, std::string(line)};
}

}  // namespace

// `stretchBytes` must be above zero, or the loop would not advance.
std::vector<StretchStart> findStretchStarts(LogFile& file, std::uint64_t size, std::uint64_t stretchBytes)
{
    std::vector<StretchStart> starts{{0, {}}};
    for (std::uint64_t offset = stretchBytes; offset < size; offset += stretchBytes) {
        std::optional<StretchStart> start = temperatureLineAfter(file, offset);
        // Starts must strictly increase: with stretches of 100 bytes and the next temperature line
        // at 250, the searches from 100 and 200 both find 250, and the second is dropped.
        if (start && start->offset > starts.back().offset && start->offset < size) {
            starts.push_back(std::move(*start));
        }
    }
    return starts;
}

// `summary.blockReadings` must be set, and above zero, beforehand: it places the first checkpoint
// here, and startBlock loads it into the countdown that reading() decrements at once.
StretchVisitor::StretchVisitor(StretchSummary& summary, ReadingSpool* spool)
    : summary_(summary), spool_(spool), nextCheckpoint_(summary.blockReadings)
{
}

void StretchVisitor::startBlock()
{
    SeriesBlocks& temperatures = summary_.temperatures;
    // Both series merge together to keep their blocks in step, and the size doubles before
    // leftInBlock_ takes it: after blocks of 256, the new one takes 512.
    if (temperatures.blocks.size() >= kMostBlocks) {
        temperatures.mergePairs();
        summary_.values.mergePairs();
        summary_.blockReadings *= 2;
    }
    temperatures.blocks.emplace_back();
    summary_.values.blocks.emplace_back();
    leftInBlock_ = summary_.blockReadings;
}

void StretchVisitor::feed(std::string_view bytes, std::uint64_t offset)
{
    if (summary_.problem) {
        return;
    }
    summary_.reader.feed(
        bytes, offset,
        [this](const log_reading::Reading& reading, std::uint64_t place) {
            // One feed can report more after a problem, so the check is repeated here and only the
            // first problem is kept.
            if (!summary_.problem) {
                this->reading(reading, place);
            }
        },
        [this](const log_reading::LineProblem& problem) {
            if (!summary_.problem) {
                summary_.problem = problem;
            }
        });
}

void StretchVisitor::finishLog()
{
    if (summary_.problem) {
        return;
    }
    summary_.reader.finishLog(
        [this](const log_reading::Reading& reading, std::uint64_t place) { this->reading(reading, place); });
}

void StretchVisitor::reading(const log_reading::Reading& reading, std::uint64_t place)
{
    if (leftInBlock_ == 0) {
        startBlock();
    }
    --leftInBlock_;
    const std::int32_t hundredths = reading.hundredths;
    const std::int32_t value = reading.value;
    SeriesBlocks& temperatures = summary_.temperatures;
    // Noted before the reading is added, so the count is that of the readings before `place`. A
    // doubled block size also widens the gap to the next checkpoint.
    if (temperatures.count >= nextCheckpoint_) {
        summary_.checkpoints.push_back({place, temperatures.count});
        nextCheckpoint_ = temperatures.count + summary_.blockReadings;
    }
    temperatures.add(hundredths);
    summary_.values.add(value);
    summary_.temperatureSum += hundredths;
    summary_.lowestTemperature = std::min(summary_.lowestTemperature, hundredths);
    summary_.highestTemperature = std::max(summary_.highestTemperature, hundredths);
    if (spool_ != nullptr) {
        spool_->append(hundredths, value);
    }
}

void readStretch(const std::string& path, bool lastOfLog, StretchSummary& summary)
{
    LogFile file(path);
    std::vector<char> buffer(kReadBytes);
    StretchVisitor visitor(summary);
    // The visitor's own first checkpoint comes only after blockReadings readings, so the stretch's
    // start is entered here.
    summary.checkpoints.push_back({summary.start, 0});
    for (std::uint64_t at = summary.start; at < summary.end && !summary.problem;) {
        // Capped at the stretch's end, so that no byte beyond it is counted.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), summary.end - at));
        const std::size_t got = file.readAt(at, buffer.data(), wanted);
        if (got == 0) {
            break;  // the file is shorter than it was
        }
        visitor.feed(std::string_view(buffer.data(), got), at);
        at += got;
    }
    if (lastOfLog) {
        visitor.finishLog();
    }
}

}  // namespace log_plot

#include "stream_summary.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "column_plan.h"
#include "joined_log.h"
#include "log_reading/log_reader.h"
#include "reading_spool.h"
#include "stretch_summary.h"

namespace log_plot {

namespace {

constexpr std::size_t kReadBytes = std::size_t{256} << 10;

// The whole stream as one stretch, each reading into `spool` too.
StretchSummary readWhole(std::istream& in, const std::string& name, ReadingSpool& spool)
{
    StretchSummary stretch;
    stretch.blockReadings = kFewestBlockReadings;
    StretchVisitor visitor(stretch, &spool);
    std::vector<char> buffer(kReadBytes);
    std::uint64_t at = 0;
    while (!stretch.problem &&
           (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)) {
        const auto got = static_cast<std::size_t>(in.gcount());
        visitor.feed(std::string_view(buffer.data(), got), at);
        at += got;
    }
    if (in.bad()) {
        throw log_reading::LogError(name + ": cannot read the log");
    }
    visitor.finishLog();
    return stretch;
}

}  // namespace

LogSummary summarizeStream(const std::string& path, std::uint64_t columns)
{
    const std::filesystem::path fileName = std::filesystem::u8path(path);
    std::error_code ignored;
    std::FILE* temporary = std::filesystem::is_directory(fileName, ignored) ? nullptr : std::tmpfile();
    if (temporary == nullptr) {
        // readLog says what a folder is; a log with no room aside is held whole.
        return summarizeReadings(log_reading::readLog(path), columns);
    }
    ReadingSpool spool(temporary, path);
    std::ifstream in = log_reading::openLogFile(path);
    std::vector<StretchSummary> stretches;
    stretches.push_back(readWhole(in, path, spool));
    WholeLog whole = joinStretches(path, stretches);
    spool.finish();
    ColumnPlan plan = planColumns(whole, columns);
    for (Reread& reread : plan.rereads) {
        const bool temperatures = reread.series == Series::Temperature;
        spool.read(reread.begin, reread.end, [&](std::uint64_t index, std::int32_t hundredths, std::int32_t value) {
            reread.found.add(index, temperatures ? hundredths : value);
        });
    }
    takePoints(plan, whole.summary);
    return whole.summary;
}

}  // namespace log_plot

#include "reading_index/column_extremes.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "parallel_tasks/run_tasks.h"
#include "reading_index/block_read_back.h"

namespace reading_index {

namespace {

// Blocks read back by one thread at least: fewer are not worth a thread.
constexpr std::size_t kBlocksPerThread = 16;
// Threads that read blocks back for one answer: the page cache serves them
// all at once, and more would only crowd the machine's other work.
constexpr std::size_t kMostReadThreads = 16;

// Readings of the blocks one group of columns holds read back, about, at
// most: 1 MiB of them packed.
constexpr std::uint64_t kMostHeldReadings = std::uint64_t{1} << 18;

// How many threads `blocks` blocks to read back are shared among.
std::size_t threadsFor(std::size_t blocks)
{
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({cores, kMostReadThreads, blocks / kBlocksPerThread}));
}

// The columns [firstColumn, lastColumn), found by one thread.
struct ColumnGroup {
    std::uint64_t firstColumn;
    std::uint64_t lastColumn;
    std::vector<Extremes> found;
};

}  // namespace

std::vector<Extremes> columnRecords(const std::vector<IndexPiece>& pieces, std::uint64_t begin, std::uint64_t end,
                                    std::uint64_t columns, const HeldReadings* held, const BlockReader& readBack)
{
    const std::uint64_t count = end - begin;
    const auto columnStart = [&](std::uint64_t column) { return begin + column * count / columns; };
    // Threads for the blocks the columns' edges fall in: at most all of them
    // are read back. The smallest block of the pieces counts their blocks.
    std::uint64_t blockReadings = BlockIndex::kMostBlockReadings;
    for (const IndexPiece& piece : pieces) {
        blockReadings = std::min(blockReadings, piece.index->blockReadings());
    }
    const std::size_t threads = threadsFor(static_cast<std::size_t>(std::min(columns, count / blockReadings)) * 2);
    // A group holds the blocks of its columns read back until its columns
    // are done: with large blocks (log-plot's of a week's log, 19,500
    // readings) more groups than threads, each of few columns, bound them.
    const std::uint64_t columnsPerGroup =
        std::max<std::uint64_t>(1, kMostHeldReadings / (std::uint64_t{2} * blockReadings));
    std::vector<ColumnGroup> groups(
        std::max<std::size_t>(threads, static_cast<std::size_t>((columns + columnsPerGroup - 1) / columnsPerGroup)));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g].firstColumn = g * columns / groups.size();
        groups[g].lastColumn = (g + 1) * columns / groups.size();
    }
    parallel_tasks::runTasks(groups.size(), static_cast<unsigned>(threads), [&](std::size_t g) {
        ColumnGroup& group = groups[g];
        std::vector<ColumnPlan> plans;
        plans.reserve(static_cast<std::size_t>(group.lastColumn - group.firstColumn));
        std::vector<BlockPart> parts;
        for (std::uint64_t column = group.firstColumn; column < group.lastColumn; ++column) {
            if (columnStart(column) != columnStart(column + 1)) {
                plans.emplace_back(pieces, columnStart(column), columnStart(column + 1), held);
                plans.back().addBlocksToRead(parts);
            }
        }
        const BlockCache cache = parts.empty() ? BlockCache() : readBack(std::move(parts));
        group.found.reserve(plans.size());
        for (ColumnPlan& plan : plans) {
            plan.finish(cache);
            group.found.push_back(plan.extremes());
        }
    });
    std::vector<Extremes> found;
    for (const ColumnGroup& group : groups) {
        found.insert(found.end(), group.found.begin(), group.found.end());
    }
    return found;
}

std::vector<LocatedReading> columnExtremes(const std::vector<IndexPiece>& pieces, std::uint64_t begin,
                                           std::uint64_t end, std::uint64_t columns, const HeldReadings* held,
                                           const LogOpener& openLog)
{
    std::unique_ptr<LogBytesReader> log;
    std::mutex opening;  // guards `log`, opened by the first group that reads back
    const BlockReader readBack = [&](std::vector<BlockPart> parts) {
        const LogBytesReader* opened = nullptr;
        {
            const std::lock_guard<std::mutex> lock(opening);
            if (!log) {
                log = openLog();
            }
            opened = log.get();
        }
        return readBlocks(*opened, pieces, std::move(parts));
    };
    std::vector<LocatedReading> found;
    for (const Extremes& column : columnRecords(pieces, begin, end, columns, held, readBack)) {
        std::array<LocatedReading, kExtremeKinds> each{};
        const std::size_t count = column.inReadingOrder(each);
        found.insert(found.end(), each.begin(), each.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return found;
}

Extremes rangeExtremes(const std::vector<IndexPiece>& pieces, std::uint64_t begin, std::uint64_t end,
                       const HeldReadings* held, const LogOpener& openLog)
{
    ColumnPlan plan(pieces, begin, end, held);
    std::vector<BlockPart> parts;
    plan.addBlocksToRead(parts);
    if (!parts.empty()) {
        plan.finish(readBlocks(*openLog(), pieces, std::move(parts)));
    }
    return plan.extremes();
}

}  // namespace reading_index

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
    std::vector<LocatedReading> found;
};

void appendInOrder(const Extremes& extremes, std::vector<LocatedReading>& found)
{
    std::array<LocatedReading, kExtremeKinds> each{};
    const std::size_t count = extremes.inReadingOrder(each);
    found.insert(found.end(), each.begin(), each.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

std::vector<LocatedReading> columnExtremes(const std::vector<IndexPiece>& pieces, std::uint64_t begin,
                                           std::uint64_t end, std::uint64_t columns, const HeldReadings* held,
                                           const LogOpener& openLog)
{
    const std::uint64_t count = end - begin;
    const auto columnStart = [&](std::uint64_t column) { return begin + column * count / columns; };
    // Threads for the blocks the columns' edges fall in: at most all of them
    // are read back. The smallest block of the pieces counts their blocks.
    std::uint64_t blockReadings = BlockIndex::kMostBlockReadings;
    for (const IndexPiece& piece : pieces) {
        blockReadings = std::min(blockReadings, piece.index->blockReadings());
    }
    std::vector<ColumnGroup> groups(threadsFor(static_cast<std::size_t>(std::min(columns, count / blockReadings)) * 2));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g].firstColumn = g * columns / groups.size();
        groups[g].lastColumn = (g + 1) * columns / groups.size();
    }
    std::unique_ptr<LogBytesReader> log;
    std::mutex opening;  // guards `log`, opened by the first group that reads back
    parallel_tasks::runTasks(groups.size(), static_cast<unsigned>(groups.size()), [&](std::size_t g) {
        ColumnGroup& group = groups[g];
        std::vector<ColumnPlan> plans;
        std::vector<BlockRef> blocks;
        for (std::uint64_t column = group.firstColumn; column < group.lastColumn; ++column) {
            if (columnStart(column) != columnStart(column + 1)) {
                plans.emplace_back(pieces, columnStart(column), columnStart(column + 1), held);
                plans.back().addBlocksToRead(blocks);
            }
        }
        BlockCache cache;
        if (!blocks.empty()) {
            const LogBytesReader* opened = nullptr;
            {
                const std::lock_guard<std::mutex> lock(opening);
                if (!log) {
                    log = openLog();
                }
                opened = log.get();
            }
            cache = readBlocks(*opened, pieces, std::move(blocks));
        }
        for (ColumnPlan& plan : plans) {
            plan.finish(cache);
            appendInOrder(plan.extremes(), group.found);
        }
    });
    std::vector<LocatedReading> found;
    for (const ColumnGroup& group : groups) {
        found.insert(found.end(), group.found.begin(), group.found.end());
    }
    return found;
}

Extremes rangeExtremes(const std::vector<IndexPiece>& pieces, std::uint64_t begin, std::uint64_t end,
                       const HeldReadings* held, const LogOpener& openLog)
{
    ColumnPlan plan(pieces, begin, end, held);
    std::vector<BlockRef> blocks;
    plan.addBlocksToRead(blocks);
    if (!blocks.empty()) {
        plan.finish(readBlocks(*openLog(), pieces, std::move(blocks)));
    }
    return plan.extremes();
}

}  // namespace reading_index

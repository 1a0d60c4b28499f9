#include "log_view/reading_store.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "block_read_back.h"
#include "packed_reading.h"
#include "parallel_tasks/run_tasks.h"

namespace log_view {

namespace {

constexpr int kExtremeKinds = 4;
constexpr int kLowestTemperature = 0;
constexpr int kHighestTemperature = 1;
constexpr int kLowestValue = 2;
constexpr int kHighestValue = 3;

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

// True when `candidate` is strictly more extreme than `held` for extreme
// `kind`: candidates come in reading order, so the first of equals stays.
bool moreExtreme(int kind, std::uint32_t candidate, std::uint32_t held)
{
    switch (kind) {
    case kLowestTemperature:
        return temperatureOf(candidate) < temperatureOf(held);
    case kHighestTemperature:
        return temperatureOf(candidate) > temperatureOf(held);
    case kLowestValue:
        return valueOf(candidate) < valueOf(held);
    default:
        return valueOf(candidate) > valueOf(held);
    }
}

// Takes the reading `packed` at `index` into `extremes` (a block's summary,
// or extremes being found; their `reading` and `at` in Summary's order),
// after every reading before it: the first of equals stays. Written out, not
// looped, and inline (without it GCC made it a call, which cost a day's
// history 6-8% more CPU): every reading of a log passes here.
template <typename Extremes, typename Index>
inline void takeNext(Extremes& extremes, Index index, std::uint32_t packed)
{
    const std::uint32_t temperature = temperatureOf(packed);
    const std::uint32_t value = valueOf(packed);
    if (temperature < temperatureOf(extremes.reading[kLowestTemperature])) {
        extremes.reading[kLowestTemperature] = packed;
        extremes.at[kLowestTemperature] = index;
    }
    if (temperature > temperatureOf(extremes.reading[kHighestTemperature])) {
        extremes.reading[kHighestTemperature] = packed;
        extremes.at[kHighestTemperature] = index;
    }
    if (value < valueOf(extremes.reading[kLowestValue])) {
        extremes.reading[kLowestValue] = packed;
        extremes.at[kLowestValue] = index;
    }
    if (value > valueOf(extremes.reading[kHighestValue])) {
        extremes.reading[kHighestValue] = packed;
        extremes.at[kHighestValue] = index;
    }
}

}  // namespace

// The extremes found so far, in the order of Summary's.
struct ReadingStore::Found {
    bool any = false;
    std::array<Packed, kExtremeKinds> reading{};
    std::array<std::uint64_t, kExtremeKinds> at{};

    // Readings in order.
    void take(std::uint64_t index, Packed packed)
    {
        if (!any) {
            reading = {packed, packed, packed, packed};
            at = {index, index, index, index};
            any = true;
            return;
        }
        takeNext(*this, index, packed);
    }
};

// A range's extremes gathered from its parts in any order: whole blocks'
// summaries, readings walked, a block's own extremes. Of equally extreme
// readings the earliest is kept, wherever it came from.
struct ReadingStore::Candidates {
    std::array<bool, kExtremeKinds> held{};
    std::array<Packed, kExtremeKinds> reading{};
    std::array<std::uint64_t, kExtremeKinds> at{};

    void offer(int kind, Packed packed, std::uint64_t index)
    {
        if (couldTake(kind, packed, index)) {
            held[kind] = true;
            reading[kind] = packed;
            at[kind] = index;
        }
    }

    // Whether a reading no more extreme than `bound`, at `from` or later,
    // could still be the one kept for `kind`.
    bool couldTake(int kind, Packed bound, std::uint64_t from) const
    {
        return !held[kind] || moreExtreme(kind, bound, reading[kind]) ||
               (!moreExtreme(kind, reading[kind], bound) && from < at[kind]);
    }

    void offer(const Found& found)
    {
        for (int kind = 0; found.any && kind < kExtremeKinds; ++kind) {
            offer(kind, found.reading[kind], found.at[kind]);
        }
    }

    template <typename Offset>
    void offer(std::uint64_t start, const Summary<Offset>& summary)
    {
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            offer(kind, summary.reading[kind], start + summary.at[kind]);
        }
    }
};

// One column: what memory answers of it, and the parts of blocks at its
// edges that must be read back from the log, since one of their readings
// could still be one of its extremes.
struct ReadingStore::ColumnPlan {
    Candidates found;
    std::array<BlockPart, 2> parts{};
    std::size_t partCount = 0;
};

BlockReadBack ReadingStore::readBack() const
{
    return {source_, blockStarts_, kBlockReadings};
}

ReadingStore::ReadingStore(const ReadingSource& source) : source_(source), recent_(kRecentReadings) {}

ReadingStore::ReadingStore(const ReadingStore& store, std::shared_ptr<const ReadingSource> source)
    : ownSource_(std::move(source)), source_(*ownSource_), blocks_(store.blocks_), levels_(store.levels_),
      blockStarts_(store.blockStarts_), recent_(store.recent_), open_(store.open_), size_(store.size_),
      totals_(store.totals_)
{
}

std::shared_ptr<const ReadingStore> ReadingStore::frozen(std::shared_ptr<const ReadingSource> source) const
{
    // Not make_shared: the constructor is private.
    return std::shared_ptr<const ReadingStore>(new ReadingStore(*this, std::move(source)));
}

std::uint64_t ReadingStore::levelReadings(int level)
{
    std::uint64_t readings = kBlockReadings;
    for (int i = 0; i < level; ++i) {
        readings *= kLevelFanOut;
    }
    return readings;
}

void ReadingStore::add(log_reading::Reading reading, std::uint64_t readFrom)
{
    const std::uint64_t index = size_;
    const Packed packed = pack(reading);
    const auto offset = static_cast<std::uint16_t>(index % kBlockReadings);
    recent_[index % kRecentReadings] = packed;
    ++size_;
    if (index == 0) {
        totals_ = {reading.hundredths, reading.hundredths, 0};
    }
    totals_.lowest = std::min(totals_.lowest, reading.hundredths);
    totals_.highest = std::max(totals_.highest, reading.hundredths);
    totals_.sum += reading.hundredths;
    if (offset == 0) {
        blockStarts_.pushBack(readFrom);
        open_ = {{packed, packed, packed, packed}, {0, 0, 0, 0}};
        return;
    }
    takeNext(open_, offset, packed);
    if (offset == kBlockReadings - 1) {
        closeBlock(index / kBlockReadings);
    }
}

ReadingStore::Prepared::Prepared(std::uint64_t firstIndex, const std::vector<log_reading::Reading>& readings,
                                 const std::vector<std::uint64_t>& readFrom)
    : firstIndex_(firstIndex), size_(readings.size())
{
    const std::size_t count = readings.size();
    const auto headCount = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, (kBlockReadings - firstIndex % kBlockReadings) % kBlockReadings));
    const std::size_t wholeBlocks = (count - headCount) / kBlockReadings;
    const std::size_t tailFrom = headCount + wholeBlocks * kBlockReadings;
    head_.assign(readings.begin(), readings.begin() + static_cast<std::ptrdiff_t>(headCount));
    tail_.assign(readings.begin() + static_cast<std::ptrdiff_t>(tailFrom), readings.end());
    tailStart_ = tailFrom < count ? readFrom[tailFrom] : 0;
    blocks_.reserve(wholeBlocks);
    blockStarts_.reserve(wholeBlocks);
    for (std::size_t block = 0; block < wholeBlocks; ++block) {
        const std::size_t first = headCount + block * kBlockReadings;
        Found found;
        for (std::size_t offset = 0; offset < kBlockReadings; ++offset) {
            found.take(offset, pack(readings[first + offset]));
        }
        SmallSummary summary{found.reading, {}};
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            summary.at[kind] = static_cast<std::uint16_t>(found.at[kind]);
        }
        blocks_.push_back(summary);
        blockStarts_.push_back(readFrom[first]);
    }
    if (wholeBlocks > 0) {
        blockTotals_ = {readings[headCount].hundredths, readings[headCount].hundredths, 0};
        for (std::size_t i = headCount; i < tailFrom; ++i) {
            blockTotals_.lowest = std::min(blockTotals_.lowest, readings[i].hundredths);
            blockTotals_.highest = std::max(blockTotals_.highest, readings[i].hundredths);
            blockTotals_.sum += readings[i].hundredths;
        }
    }
    const std::size_t latest = static_cast<std::size_t>(std::min<std::uint64_t>(count, kRecentReadings));
    latest_.reserve(latest);
    for (std::size_t i = count - latest; i < count; ++i) {
        latest_.push_back(pack(readings[i]));
    }
}

void ReadingStore::add(const Prepared& prepared)
{
    for (const log_reading::Reading reading : prepared.head_) {
        add(reading, 0);  // inside a block begun before: where it starts is not kept
    }
    if (!prepared.blocks_.empty()) {
        if (size_ == 0) {
            totals_ = prepared.blockTotals_;
        } else {
            totals_.lowest = std::min(totals_.lowest, prepared.blockTotals_.lowest);
            totals_.highest = std::max(totals_.highest, prepared.blockTotals_.highest);
            totals_.sum += prepared.blockTotals_.sum;
        }
    }
    for (std::size_t block = 0; block < prepared.blocks_.size(); ++block) {
        blockStarts_.pushBack(prepared.blockStarts_[block]);
        open_ = prepared.blocks_[block];
        size_ += kBlockReadings;
        closeBlock(size_ / kBlockReadings - 1);
    }
    for (std::size_t i = 0; i < prepared.tail_.size(); ++i) {
        add(prepared.tail_[i], i == 0 ? prepared.tailStart_ : 0);
    }
    for (std::size_t i = 0; i < prepared.latest_.size(); ++i) {
        recent_[(size_ - prepared.latest_.size() + i) % kRecentReadings] = prepared.latest_[i];
    }
}

// Block `block` is whole: its summary is kept, and taken into the larger
// block of each level that holds it.
void ReadingStore::closeBlock(std::uint64_t block)
{
    blocks_.pushBack(open_);
    for (int level = 1; level <= kUpperLevels; ++level) {
        const std::uint64_t blocksPerUnit = levelReadings(level) / kBlockReadings;
        const std::uint64_t within = block % blocksPerUnit;
        LargeSummary summary{open_.reading, {}};
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            summary.at[kind] = static_cast<std::uint32_t>(within * kBlockReadings + open_.at[kind]);
        }
        ChunkedVector<LargeSummary>& units = levels_[level - 1];
        if (within == 0) {
            units.pushBack(summary);
            continue;
        }
        LargeSummary& unit = units.back();
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            if (moreExtreme(kind, summary.reading[kind], unit.reading[kind])) {
                unit.reading[kind] = summary.reading[kind];
                unit.at[kind] = summary.at[kind];
            }
        }
    }
}

void ReadingStore::clear()
{
    blocks_.clear();
    for (ChunkedVector<LargeSummary>& level : levels_) {
        level.clear();
    }
    blockStarts_.clear();
    open_ = {};
    size_ = 0;
    totals_ = {};
}

// What memory says of [begin, end): whole blocks, at the largest level that
// fits, and readings still kept whole; the parts of other blocks it only
// partly covers are left for planParts.
void ReadingStore::planWholeBlocks(std::uint64_t begin, std::uint64_t end, ColumnPlan& plan,
                                   std::array<BlockPart, 2>& edges, std::size_t& edgeCount) const
{
    std::uint64_t index = begin;
    while (index < end) {
        if (index % kBlockReadings != 0 || index + kBlockReadings > end) {
            // Reading by reading to the end of this block, or of the range:
            // only the range's first block and its last are so.
            const std::uint64_t block = index / kBlockReadings;
            const std::uint64_t stop = std::min(end, (block + 1) * kBlockReadings);
            if (blockIsRecent(block)) {
                Found walked;
                for (; index < stop; ++index) {
                    walked.take(index, recent(index));
                }
                plan.found.offer(walked);
            } else {
                edges[edgeCount++] = {index, stop};
                index = stop;
            }
            continue;
        }
        // Whole blocks: the largest that starts here and ends in the range.
        int level = kUpperLevels;
        while (level > 0 && (index % levelReadings(level) != 0 || index + levelReadings(level) > end)) {
            --level;
        }
        if (level == 0) {
            plan.found.offer(index, blocks_[index / kBlockReadings]);
        } else {
            plan.found.offer(index, levels_[level - 1][index / levelReadings(level)]);
        }
        index += levelReadings(level);
    }
}

// A part of a block is read back only when it could hold one of the range's
// extremes: for each kind, the block's own extreme either lies in the part
// (then it is the part's too) or bounds every reading of the part, which
// then cannot beat what the rest of the range already holds. Across a wide
// column that is seldom, unless the part's block is as extreme as the rest
// of the column (a flat stretch, a value that recurs, where the earliest of
// equals is wanted), so most columns read little back.
void ReadingStore::planParts(const std::array<BlockPart, 2>& edges, std::size_t edgeCount, ColumnPlan& plan) const
{
    for (std::size_t e = 0; e < edgeCount; ++e) {
        const BlockPart part = edges[e];
        const std::uint64_t blockStart = part.begin / kBlockReadings * kBlockReadings;
        const SmallSummary& block = blocks_[part.begin / kBlockReadings];
        bool mustRead = false;
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            const std::uint64_t at = blockStart + block.at[kind];
            const bool inPart = at >= part.begin && at < part.end;
            mustRead = mustRead || (!inPart && plan.found.couldTake(kind, block.reading[kind], part.begin));
        }
        if (mustRead) {
            plan.parts[plan.partCount++] = part;
            continue;
        }
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            const std::uint64_t at = blockStart + block.at[kind];
            if (at >= part.begin && at < part.end) {
                plan.found.offer(kind, block.reading[kind], at);
            }
        }
    }
}

ReadingStore::ColumnPlan ReadingStore::planColumn(std::uint64_t begin, std::uint64_t end) const
{
    ColumnPlan plan;
    std::array<BlockPart, 2> edges{};
    std::size_t edgeCount = 0;
    planWholeBlocks(begin, end, plan, edges, edgeCount);
    planParts(edges, edgeCount, plan);
    return plan;
}

void ReadingStore::addBlocksToRead(const ColumnPlan& plan, std::vector<std::uint64_t>& blocks)
{
    for (std::size_t p = 0; p < plan.partCount; ++p) {
        blocks.push_back(plan.parts[p].begin / kBlockReadings);
    }
}

// The parts the plan left to read, walked in the blocks read back.
void ReadingStore::finishColumn(ColumnPlan& plan, const BlockCache& cache) const
{
    for (std::size_t p = 0; p < plan.partCount; ++p) {
        const BlockPart part = plan.parts[p];
        const std::vector<Packed>& readings = *cache.find(part.begin / kBlockReadings);
        Found walked;
        for (std::uint64_t index = part.begin; index < part.end; ++index) {
            walked.take(index, readings[index % kBlockReadings]);
        }
        plan.found.offer(walked);
    }
}

// Each group's columns are planned, their parts read back, and their
// extremes found, by a thread of its own.
struct ReadingStore::ColumnGroup {
    std::uint64_t firstColumn;
    std::uint64_t lastColumn;
    std::vector<IndexedReading> found;
};

std::vector<IndexedReading> ReadingStore::columnExtremes(std::uint64_t begin, std::uint64_t end,
                                                         std::uint64_t columns) const
{
    const std::uint64_t count = end - begin;
    const auto columnStart = [&](std::uint64_t column) { return begin + column * count / columns; };
    // Threads for the blocks the columns' edges fall in: at most all of them
    // are read back.
    std::vector<ColumnGroup> groups(
        threadsFor(static_cast<std::size_t>(std::min(columns, count / kBlockReadings)) * 2));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g].firstColumn = g * columns / groups.size();
        groups[g].lastColumn = (g + 1) * columns / groups.size();
    }
    std::unique_ptr<LogBytesReader> log;
    std::mutex opening;
    parallel_tasks::runTasks(groups.size(), static_cast<unsigned>(groups.size()), [&](std::size_t g) {
        ColumnGroup& group = groups[g];
        std::vector<ColumnPlan> plans;
        std::vector<std::uint64_t> blocks;
        for (std::uint64_t column = group.firstColumn; column < group.lastColumn; ++column) {
            if (columnStart(column) != columnStart(column + 1)) {
                plans.push_back(planColumn(columnStart(column), columnStart(column + 1)));
                addBlocksToRead(plans.back(), blocks);
            }
        }
        BlockCache cache;
        if (!blocks.empty()) {
            const LogBytesReader* opened = nullptr;
            {
                const std::lock_guard<std::mutex> lock(opening);
                if (!log) {
                    log = readBack().openLog();
                }
                opened = log.get();
            }
            if (!readBack().readBlocks(opened, blocks, cache)) {
                throw ReadingsUnavailable();
            }
        }
        for (ColumnPlan& plan : plans) {
            finishColumn(plan, cache);
            appendExtremes(plan.found, group.found);
        }
    });
    std::vector<IndexedReading> found;
    for (const ColumnGroup& group : groups) {
        found.insert(found.end(), group.found.begin(), group.found.end());
    }
    return found;
}

void ReadingStore::appendExtremes(const Candidates& extremes, std::vector<IndexedReading>& found)
{
    std::array<IndexedReading, kExtremeKinds> each{};
    for (int kind = 0; kind < kExtremeKinds; ++kind) {
        each[kind] = {extremes.at[kind], unpack(extremes.reading[kind])};
    }
    std::sort(each.begin(), each.end(),
              [](const IndexedReading& a, const IndexedReading& b) { return a.index < b.index; });
    const auto unique = std::unique(
        each.begin(), each.end(), [](const IndexedReading& a, const IndexedReading& b) { return a.index == b.index; });
    found.insert(found.end(), each.begin(), unique);
}

RangeExtremes ReadingStore::extremes(std::uint64_t begin, std::uint64_t end) const
{
    ColumnPlan plan = planColumn(begin, end);
    std::vector<std::uint64_t> blocks;
    addBlocksToRead(plan, blocks);
    BlockCache cache;
    if (!blocks.empty() && !readBack().readBlocks(readBack().openLog().get(), std::move(blocks), cache)) {
        throw ReadingsUnavailable();
    }
    finishColumn(plan, cache);
    return {plan.found.at[0], plan.found.at[1], plan.found.at[2], plan.found.at[3]};
}

std::vector<log_reading::Reading> ReadingStore::readings(std::uint64_t begin, std::uint64_t end) const
{
    std::vector<std::uint64_t> blocks;
    for (std::uint64_t block = begin / kBlockReadings; block * kBlockReadings < end; ++block) {
        if (!blockIsRecent(block)) {
            blocks.push_back(block);
        }
    }
    BlockCache cache;
    if (!blocks.empty() && !readBack().readBlocks(readBack().openLog().get(), std::move(blocks), cache)) {
        throw ReadingsUnavailable();
    }
    std::vector<log_reading::Reading> found;
    found.reserve(static_cast<std::size_t>(end - begin));
    // A block at a time: each is looked up in the cache once.
    for (std::uint64_t index = begin; index < end;) {
        const std::uint64_t block = index / kBlockReadings;
        const std::uint64_t stop = std::min(end, (block + 1) * kBlockReadings);
        const std::vector<Packed>* blockRead = cache.find(block);
        for (; index < stop; ++index) {
            found.push_back(unpack(blockRead ? (*blockRead)[index % kBlockReadings] : recent(index)));
        }
    }
    return found;
}

log_reading::Reading ReadingStore::at(std::uint64_t index) const
{
    return readings(index, index + 1).front();
}

}  // namespace log_view

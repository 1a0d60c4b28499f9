#include "block_read_back.h"

#include <algorithm>
#include <string>

#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/piece_start.h"
#include "log_view/log_line_reader.h"

namespace log_view {

namespace {

// What the page cache reads from the disk at a time: a read of part of a
// block that starts (or ends) at a page's edge costs the disk no more than
// one that starts (or ends) just at the readings it needs.
constexpr std::uint64_t kPageBytes = 4096;
// Readings read before (or after) those a part needs, where its bytes are
// estimated: most lines of a log have the monitor's own lengths, but not all.
constexpr std::uint64_t kSlackReadings = 16;

// The readings of `bytes`, begun where the log's reader expects a
// temperature line, as that reader takes them: `most` at most, and one more
// when there are more, which shows that there were too many.
std::vector<PackedReading> readingsOf(std::string_view bytes, std::size_t most)
{
    log_reading::LineSplitter splitter(log_reading::kLongestLineRead);
    LogLineReader reader;
    std::vector<PackedReading> readings;
    readings.reserve(most);
    splitter.feed(bytes, [&](const log_reading::SplitLine& line) {
        if (reader.take(line) == LineOutcome::Reading && readings.size() <= most) {
            readings.push_back(pack(reader.reading()));
        }
    });
    return readings;
}

}  // namespace

BlockCache::BlockCache(std::vector<std::uint64_t> blocks, std::vector<BlockReadings> readings)
    : blocks_(std::move(blocks)), readings_(std::move(readings))
{
}

const BlockReadings* BlockCache::find(std::uint64_t block) const
{
    const auto at = std::lower_bound(blocks_.begin(), blocks_.end(), block);
    if (at == blocks_.end() || *at != block) {
        return nullptr;
    }
    return &readings_[static_cast<std::size_t>(at - blocks_.begin())];
}

std::unique_ptr<LogBytesReader> BlockReadBack::openLog() const
{
    std::unique_ptr<LogBytesReader> log = source_.open();
    if (!log) {
        throw ReadingsUnavailable();
    }
    return log;
}

bool BlockReadBack::readBlocks(const LogBytesReader* log, std::vector<BlockPart> parts, BlockCache& cache) const
{
    const std::vector<Needed> needed = neededOf(std::move(parts), blockReadings_);
    // Named all at once first: the disk then fetches those not in the page
    // cache together, rather than one after another as they are read.
    for (const Needed& each : needed) {
        const ByteRange range = bytesToRead(each);
        log->willRead(range.from, static_cast<std::size_t>(range.to - range.from));
    }
    std::vector<std::uint64_t> blocks;
    std::vector<BlockReadings> readings(needed.size());
    blocks.reserve(needed.size());
    for (std::size_t i = 0; i < needed.size(); ++i) {
        if (!readNeeded(*log, needed[i], readings[i])) {
            return false;
        }
        blocks.push_back(needed[i].block);
    }
    cache = BlockCache(std::move(blocks), std::move(readings));
    return true;
}

std::vector<BlockReadBack::Needed> BlockReadBack::neededOf(std::vector<BlockPart> parts, std::uint64_t blockReadings)
{
    std::sort(parts.begin(), parts.end(), [](const BlockPart& a, const BlockPart& b) { return a.begin < b.begin; });
    std::vector<Needed> needed;
    for (const BlockPart& part : parts) {
        const std::uint64_t block = part.begin / blockReadings;
        const std::uint64_t first = part.begin - block * blockReadings;
        const std::uint64_t end = part.end - block * blockReadings;
        if (!needed.empty() && needed.back().block == block) {
            needed.back().first = std::min(needed.back().first, first);
            needed.back().end = std::max(needed.back().end, end);
        } else {
            needed.push_back({block, first, end});
        }
    }
    return needed;
}

// The whole block, or, where its readings' bytes can be estimated (the
// block's bytes shared evenly among its readings), from the page that holds
// a few readings before the first needed to the block's end, or from the
// block's start to the page after the last needed. The block's end must be
// read for readings counted back from there, and so must its start for
// readings counted from there.
BlockReadBack::ByteRange BlockReadBack::bytesToRead(const Needed& needed) const
{
    const std::uint64_t blockFrom = blockStarts_[needed.block];
    const std::uint64_t blockTo = blockStarts_[needed.block + 1];
    const auto byteOf = [&](std::uint64_t offset) {
        return blockFrom + offset * (blockTo - blockFrom) / blockReadings_;
    };
    ByteRange range{blockFrom, blockTo};
    if (needed.first > kSlackReadings) {
        range.from = std::max(blockFrom, byteOf(needed.first - kSlackReadings) / kPageBytes * kPageBytes);
    }
    if (range.from == blockFrom && needed.end + kSlackReadings < blockReadings_) {
        const std::uint64_t pageEnd = (byteOf(needed.end + kSlackReadings) / kPageBytes + 1) * kPageBytes;
        range.to = std::min(blockTo, pageEnd);
    }
    return range;
}

bool BlockReadBack::readNeeded(const LogBytesReader& log, const Needed& needed, BlockReadings& out) const
{
    const std::uint64_t blockFrom = blockStarts_[needed.block];
    const std::uint64_t blockTo = blockStarts_[needed.block + 1];
    const ByteRange range = bytesToRead(needed);
    std::string bytes;
    if (!log.read(range.from, static_cast<std::size_t>(range.to - range.from), bytes)) {
        return false;
    }
    if (range.from == blockFrom && range.to == blockTo) {
        return takeWholeBlock(bytes, needed, out);
    }
    if (range.from > blockFrom ? takeBlockEnd(bytes, needed, out) : takeBlockStart(bytes, needed, out)) {
        return true;
    }
    // The estimate missed the readings (lines of other lengths, or lines
    // that are no readings, before them): the whole block after all.
    return log.read(blockFrom, static_cast<std::size_t>(blockTo - blockFrom), bytes) &&
           takeWholeBlock(bytes, needed, out);
}

bool BlockReadBack::takeBlockEnd(std::string_view bytes, const Needed& needed, BlockReadings& out) const
{
    const std::size_t start = log_reading::firstLineAfterValueLine(bytes);
    if (start == std::string_view::npos) {
        return false;
    }
    // The block's last readings, counted back from its end.
    std::vector<PackedReading> readings = readingsOf(bytes.substr(start), static_cast<std::size_t>(blockReadings_));
    if (readings.size() > blockReadings_ || readings.size() < blockReadings_ - needed.first) {
        return false;
    }
    const std::uint64_t first = blockReadings_ - readings.size();
    keepNeeded(std::move(readings), first, needed, out);
    return true;
}

bool BlockReadBack::takeBlockStart(std::string_view bytes, const Needed& needed, BlockReadings& out) const
{
    std::vector<PackedReading> readings = readingsOf(bytes, static_cast<std::size_t>(blockReadings_));
    if (readings.size() > blockReadings_ || readings.size() < needed.end) {
        return false;
    }
    keepNeeded(std::move(readings), 0, needed, out);
    return true;
}

// Every reading of the block is there, and no more: otherwise the log is no
// longer what the block was read from.
bool BlockReadBack::takeWholeBlock(std::string_view bytes, const Needed& needed, BlockReadings& out) const
{
    std::vector<PackedReading> readings = readingsOf(bytes, static_cast<std::size_t>(blockReadings_));
    if (readings.size() != blockReadings_) {
        return false;
    }
    keepNeeded(std::move(readings), 0, needed, out);
    return true;
}

// `readings` are the block's from offset `first` on.
void BlockReadBack::keepNeeded(std::vector<PackedReading> readings, std::uint64_t first, const Needed& needed,
                               BlockReadings& out)
{
    readings.resize(static_cast<std::size_t>(needed.end - first));
    readings.erase(readings.begin(), readings.begin() + static_cast<std::ptrdiff_t>(needed.first - first));
    out = BlockReadings(needed.first, std::move(readings));
}

}  // namespace log_view

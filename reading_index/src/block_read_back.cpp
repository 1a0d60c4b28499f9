#include "reading_index/block_read_back.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "log_reading/located_line_reader.h"
#include "log_reading/piece_start.h"

namespace reading_index {

namespace {

// What the page cache reads from the disk at a time: a read of part of a
// block that starts (or ends) at a page's edge costs the disk no more than
// one that starts (or ends) just at the readings it needs.
constexpr std::uint64_t kPageBytes = 4096;
// Readings read before (or after) those a part needs, where its bytes are
// estimated: most lines of a log have the monitor's own lengths, not all.
constexpr std::uint64_t kSlackReadings = 16;
// Blocks named to the system ahead of the one read (readBlocks).
constexpr std::size_t kNamedAhead = 64;

// Readings [first, end) of a block, counted from its first.
struct Needed {
    BlockRef block;
    std::uint64_t first;
    std::uint64_t end;
};

// Bytes [from, to) of the log.
struct ByteRange {
    std::uint64_t from;
    std::uint64_t to;
};

// The readings of `bytes`, which begin where the log's reader expects a
// temperature line, as that reader takes them: `most` at most, and one more
// when there are more, which shows there were.
std::vector<PackedReading> readingsOf(std::string_view bytes, std::uint64_t most)
{
    log_reading::LocatedLineReader reader;
    std::vector<PackedReading> readings;
    readings.reserve(static_cast<std::size_t>(most));
    reader.feed(
        bytes, 0,
        [&](const log_reading::Reading& reading, std::uint64_t /*place*/) {
            if (readings.size() <= most) {
                readings.push_back(pack(reading));
            }
        },
        [](const log_reading::LineProblem& /*problem*/) {});
    return readings;
}

// Each block the parts are of, once, with the readings they need of it.
std::vector<Needed> neededOf(std::vector<BlockPart> parts)
{
    std::sort(parts.begin(), parts.end(), [](const BlockPart& a, const BlockPart& b) { return a.block < b.block; });
    std::vector<Needed> needed;
    for (const BlockPart& part : parts) {
        const std::uint64_t first = part.begin - part.blockFirst;
        const std::uint64_t end = part.end - part.blockFirst;
        if (!needed.empty() && needed.back().block == part.block) {
            needed.back().first = std::min(needed.back().first, first);
            needed.back().end = std::max(needed.back().end, end);
        } else {
            needed.push_back({part.block, first, end});
        }
    }
    return needed;
}

// Where in the log the block's reading `reading` (counted from 0) lies, as
// near as the block's bytes shared evenly among its readings tell, a few
// readings early (or late, `after`).
std::uint64_t estimatedByte(const BlockIndex& index, std::uint64_t block, std::uint64_t reading, bool after)
{
    const std::uint64_t from = index.blockStart(block);
    const std::uint64_t size = index.blockSize(block);
    const std::uint64_t at =
        after ? std::min(size, reading + kSlackReadings) : (reading > kSlackReadings ? reading - kSlackReadings : 0);
    return from + at * (index.blockEnd(block) - from) / size;
}

// The whole block, or, where its needed readings' bytes can be estimated,
// from the page that holds a few readings before the first needed to the
// block's end, or from the block's start to the page after the last needed:
// readings are counted back from the block's end, or on from its start.
ByteRange bytesToRead(const BlockIndex& index, const Needed& needed)
{
    const std::uint64_t block = needed.block.block;
    const std::uint64_t blockFrom = index.blockStart(block);
    const std::uint64_t blockTo = index.blockEnd(block);
    ByteRange range{blockFrom, blockTo};
    if (needed.first > kSlackReadings) {
        range.from = std::max(blockFrom, estimatedByte(index, block, needed.first, false) / kPageBytes * kPageBytes);
    }
    if (range.from == blockFrom && needed.end + kSlackReadings < index.blockSize(block)) {
        range.to = std::min(blockTo, (estimatedByte(index, block, needed.end, true) / kPageBytes + 1) * kPageBytes);
    }
    return range;
}

// Of `readings`, the block's from its reading `first` on, those needed.
BlockReadings keptOf(const std::vector<PackedReading>& readings, std::uint64_t first, const Needed& needed)
{
    const auto at = [&](std::uint64_t reading) {
        return readings.begin() + static_cast<std::ptrdiff_t>(reading - first);
    };
    return {needed.first, std::vector<PackedReading>(at(needed.first), at(needed.end))};
}

// From `bytes`, read from `range` of the block's: true when they hold the
// readings needed. Otherwise the estimate missed them (lines of other
// lengths than most, or lines that are no readings, before them).
bool takeFromPart(std::string_view bytes, ByteRange range, const BlockIndex& index, const Needed& needed,
                  BlockReadings& out)
{
    const std::uint64_t size = index.blockSize(needed.block.block);
    if (range.from == index.blockStart(needed.block.block)) {
        const std::vector<PackedReading> readings = readingsOf(bytes, size);
        if (readings.size() < needed.end || readings.size() > size) {
            return false;
        }
        out = keptOf(readings, 0, needed);
        return true;
    }
    // A reader may start after a whole value line, and what it takes from
    // there to the block's end (a line end: the next block's start) are the
    // block's last readings. It starts where the needed readings are
    // estimated to begin, and at the bytes' start only when that missed
    // them: the page before is read anyway, but need not be parsed.
    if (bytes.back() != '\n') {
        return false;
    }
    const std::uint64_t estimate = estimatedByte(index, needed.block.block, needed.first, false);
    for (const std::uint64_t from : {std::max(estimate, range.from), range.from}) {
        const std::string_view rest = bytes.substr(static_cast<std::size_t>(from - range.from));
        const std::size_t start = log_reading::firstLineAfterValueLine(rest);
        if (start == std::string_view::npos) {
            continue;
        }
        const std::vector<PackedReading> readings = readingsOf(rest.substr(start), size);
        if (readings.size() <= size && readings.size() >= size - needed.first) {
            out = keptOf(readings, size - readings.size(), needed);
            return true;
        }
        if (from == range.from) {
            break;
        }
    }
    return false;
}

BlockReadings readNeeded(const LogBytesReader& log, const BlockIndex& index, const Needed& needed)
{
    const ByteRange range = bytesToRead(index, needed);
    const bool whole =
        range.from == index.blockStart(needed.block.block) && range.to == index.blockEnd(needed.block.block);
    std::string bytes;
    BlockReadings out;
    if (!whole) {
        if (!log.read(range.from, static_cast<std::size_t>(range.to - range.from), bytes)) {
            throw ReadingsUnavailable();
        }
        if (takeFromPart(bytes, range, index, needed, out)) {
            return out;
        }
    }
    const std::vector<PackedReading> readings = readBlock(log, index, needed.block.block);
    if (readings.empty()) {
        throw ReadingsUnavailable();
    }
    return keptOf(readings, 0, needed);
}

}  // namespace

BlockCache::BlockCache(std::vector<BlockRef> blocks, std::vector<BlockReadings> readings)
    : blocks_(std::move(blocks)), readings_(std::move(readings))
{
}

const BlockReadings* BlockCache::find(const BlockRef& block) const
{
    const auto at = std::lower_bound(blocks_.begin(), blocks_.end(), block);
    if (at == blocks_.end() || !(*at == block)) {
        return nullptr;
    }
    return &readings_[static_cast<std::size_t>(at - blocks_.begin())];
}

std::vector<PackedReading> readBlock(const LogBytesReader& log, const BlockIndex& index, std::uint64_t block)
{
    const std::uint64_t from = index.blockStart(block);
    const std::uint64_t to = index.blockEnd(block);
    const std::uint64_t wanted = index.blockSize(block);
    std::string bytes;
    if (!log.read(from, static_cast<std::size_t>(to - from), bytes)) {
        return {};
    }
    // The block starts at its first reading's place: a reader starting there
    // takes the block's readings, and the next block's place ends them.
    std::vector<PackedReading> readings = readingsOf(bytes, wanted);
    if (readings.size() != wanted) {
        readings.clear();
    }
    return readings;
}

BlockCache readBlocks(const LogBytesReader& log, const std::vector<IndexPiece>& pieces, std::vector<BlockPart> parts)
{
    const std::vector<Needed> needed = neededOf(std::move(parts));
    // Named before they are read, kNamedAhead blocks ahead: the disk then
    // fetches those not in the page cache many at a time, rather than one
    // after another as they are read. Not all at once: naming one waits
    // while the disk's queue is full, and a thread that named every block
    // first parsed none of them until the disk had fetched nearly all.
    const auto name = [&](std::size_t i) {
        const ByteRange range = bytesToRead(*pieces[needed[i].block.piece].index, needed[i]);
        log.willRead(range.from, static_cast<std::size_t>(range.to - range.from));
    };
    for (std::size_t i = 0; i < std::min(needed.size(), kNamedAhead); ++i) {
        name(i);
    }
    std::vector<BlockRef> blocks;
    std::vector<BlockReadings> readings;
    blocks.reserve(needed.size());
    readings.reserve(needed.size());
    for (std::size_t i = 0; i < needed.size(); ++i) {
        if (i + kNamedAhead < needed.size()) {
            name(i + kNamedAhead);
        }
        readings.push_back(readNeeded(log, *pieces[needed[i].block.piece].index, needed[i]));
        blocks.push_back(needed[i].block);
    }
    return BlockCache(std::move(blocks), std::move(readings));
}

}  // namespace reading_index

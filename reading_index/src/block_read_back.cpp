#include "reading_index/block_read_back.h"

#include <algorithm>
#include <string>

#include "log_reading/located_line_reader.h"

namespace reading_index {

BlockCache::BlockCache(std::vector<BlockRef> blocks, std::vector<std::vector<PackedReading>> readings)
    : blocks_(std::move(blocks)), readings_(std::move(readings))
{
}

const std::vector<PackedReading>* BlockCache::find(const BlockRef& block) const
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
    std::vector<PackedReading> readings;
    if (!log.read(from, static_cast<std::size_t>(to - from), bytes)) {
        return readings;
    }
    // The block starts at its first reading's place: a reader starting there
    // takes the block's readings, and the next block's place ends them.
    log_reading::LocatedLineReader reader;
    readings.reserve(static_cast<std::size_t>(wanted));
    reader.feed(
        bytes, from,
        [&](const log_reading::Reading& reading, std::uint64_t /*place*/) {
            if (readings.size() < wanted) {
                readings.push_back(pack(reading));
            }
        },
        [](const log_reading::LineProblem& /*problem*/) {});
    if (readings.size() != wanted) {
        readings.clear();
    }
    return readings;
}

BlockCache readBlocks(const LogBytesReader& log, const std::vector<IndexPiece>& pieces, std::vector<BlockRef> blocks)
{
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    std::vector<std::vector<PackedReading>> readings(blocks.size());
    // Named all at once first: the disk then fetches those not in the page
    // cache together, rather than one after another as they are read.
    for (const BlockRef& block : blocks) {
        const BlockIndex& index = *pieces[block.piece].index;
        log.willRead(index.blockStart(block.block),
                     static_cast<std::size_t>(index.blockEnd(block.block) - index.blockStart(block.block)));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        readings[i] = readBlock(log, *pieces[blocks[i].piece].index, blocks[i].block);
        if (readings[i].empty()) {
            throw ReadingsUnavailable();
        }
    }
    return BlockCache(std::move(blocks), std::move(readings));
}

}  // namespace reading_index

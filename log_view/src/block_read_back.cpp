#include "block_read_back.h"

#include <algorithm>
#include <string>

#include "log_reading/located_line_reader.h"

namespace log_view {

BlockCache::BlockCache(std::vector<std::uint64_t> blocks, std::vector<std::vector<PackedReading>> readings)
    : blocks_(std::move(blocks)), readings_(std::move(readings))
{
}

const std::vector<PackedReading>* BlockCache::find(std::uint64_t block) const
{
    const auto at = std::lower_bound(blocks_.begin(), blocks_.end(), block);
    if (at == blocks_.end() || *at != block) {
        return nullptr;
    }
    return &readings_[static_cast<std::size_t>(at - blocks_.begin())];
}

std::vector<PackedReading> BlockReadBack::readBlock(const LogBytesReader& log, std::uint64_t block) const
{
    const std::uint64_t from = blockStarts_[block];
    const std::uint64_t to = blockStarts_[block + 1];
    std::string bytes;
    std::vector<PackedReading> readings;
    if (!log.read(from, static_cast<std::size_t>(to - from), bytes)) {
        return readings;
    }
    // The block starts at its first reading's place: a reader starting
    // there takes the block's readings, and the next block's place ends them.
    log_reading::LocatedLineReader reader;
    readings.reserve(blockReadings_);
    reader.feed(
        bytes, from,
        [&](const log_reading::Reading& reading, std::uint64_t /*place*/) {
            if (readings.size() < blockReadings_) {
                readings.push_back(pack(reading));
            }
        },
        [](const log_reading::LineProblem& /*problem*/) {});
    if (readings.size() != blockReadings_) {
        readings.clear();
    }
    return readings;
}

std::unique_ptr<LogBytesReader> BlockReadBack::openLog() const
{
    std::unique_ptr<LogBytesReader> log = source_.open();
    if (!log) {
        throw ReadingsUnavailable();
    }
    return log;
}

bool BlockReadBack::readBlocks(const LogBytesReader* log, std::vector<std::uint64_t> blocks, BlockCache& cache) const
{
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    std::vector<std::vector<PackedReading>> readings(blocks.size());
    // Named all at once first: the disk then fetches those not in the page
    // cache together, rather than one after another as they are read.
    for (const std::uint64_t block : blocks) {
        log->willRead(blockStarts_[block], static_cast<std::size_t>(blockStarts_[block + 1] - blockStarts_[block]));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        readings[i] = readBlock(*log, blocks[i]);
        if (readings[i].empty()) {
            return false;
        }
    }
    cache = BlockCache(std::move(blocks), std::move(readings));
    return true;
}

}  // namespace log_view

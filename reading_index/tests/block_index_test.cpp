// An index made of runs prepared apart is the index made reading by reading.
#include <gtest/gtest.h>
#include <stdexcept>

#include "log_in_memory.h"
#include "reading_index/block_index.h"

namespace reading_index {

namespace {

// A failed ASSERT_EQ leaves only this helper, so the loops below never ask either index for blocks
// beyond its count, and the calling test goes on to its next cuts.
void expectSameRecords(const BlockIndex& got, const BlockIndex& wanted)
{
    ASSERT_EQ(got.size(), wanted.size());
    ASSERT_EQ(got.blocks(), wanted.blocks());
    for (std::uint64_t b = 0; b < wanted.blocks(); ++b) {
        EXPECT_EQ(got.block(b).reading, wanted.block(b).reading) << "block " << b;
        EXPECT_EQ(got.block(b).at, wanted.block(b).at) << "block " << b;
        EXPECT_EQ(got.blockStart(b), wanted.blockStart(b)) << "block " << b;
    }
    // Only units filled to the end are compared. Over 28077 readings, a unit of 11200 would be
    // checked at u = 0 and 1, and the remaining 5677 readings passed over.
    for (int level = 1; level <= wanted.upperLevels(); ++level) {
        for (std::uint64_t u = 0; (u + 1) * wanted.levelReadings(level) <= wanted.size(); ++u) {
            EXPECT_EQ(got.unit(level, u).reading, wanted.unit(level, u).reading) << "level " << level << " unit " << u;
            EXPECT_EQ(got.unit(level, u).at, wanted.unit(level, u).at) << "level " << level << " unit " << u;
        }
    }
}

TEST(BlockIndex, RunsPreparedApartMakeTheIndexReadingsAppendedOneByOneMake)
{
    for (const std::uint64_t n : {256, 700}) {
        std::vector<log_reading::Reading> readings;
        std::vector<std::uint64_t> starts;
        LogInMemory log;
        BlockIndex wanted(n);
        // Forty whole blocks and 77 readings of another, so the index also ends in an open block:
        // 10317 readings for n = 256.
        for (std::uint64_t i = 0; i < 40 * n + 77; ++i) {
            // Temperatures repeat every 97 readings and values every 13, so a block holds equal
            // extremes and the choice among ties is tested too.
            readings.push_back({static_cast<std::int32_t>(2000 + (i * 7919) % 97), static_cast<std::uint8_t>(i % 13)});
            starts.push_back(log.write(readings.back()));
            wanted.append(pack(readings.back()), starts.back());
        }
        // Runs cut at, before and after block edges, and one of a few readings inside a block.
        for (const std::vector<std::uint64_t>& cuts :
             std::vector<std::vector<std::uint64_t>>{{0}, {1, n - 1}, {n, n + 1, n + 5}, {3 * n + 7, 17 * n}}) {
            BlockIndex got(n);
            std::uint64_t from = 0;
            // One run more than there are cuts, the last reaching the end. With n = 256, {1, n -
            // 1} gives [0, 1), [1, 255) and [255, 10317), while {0} begins with an empty run.
            for (std::size_t c = 0; c <= cuts.size(); ++c) {
                const std::uint64_t to = c < cuts.size() ? cuts[c] : readings.size();
                const std::vector<log_reading::Reading> run(readings.begin() + static_cast<std::ptrdiff_t>(from),
                                                            readings.begin() + static_cast<std::ptrdiff_t>(to));
                // These starts stay offsets into the whole log, not into the run.
                const std::vector<std::uint64_t> runStarts(starts.begin() + static_cast<std::ptrdiff_t>(from),
                                                           starts.begin() + static_cast<std::ptrdiff_t>(to));
                // Runs go in by reading order, each told its first reading's position: one from 3
                // * n + 7 begins seven readings into a block.
                got.append(PreparedRun(from, n, run, runStarts));
                from = to;
            }
            expectSameRecords(got, wanted);
        }
    }
}

TEST(BlockIndex, RefusesBlocksItsOffsetsCannotHold)
{
    // The constructor itself must refuse, before any reading is appended.
    EXPECT_THROW(BlockIndex(255), std::invalid_argument);
    EXPECT_THROW(BlockIndex(65537), std::invalid_argument);
    EXPECT_NO_THROW(BlockIndex(256));
    EXPECT_NO_THROW(BlockIndex(65536));
}

}  // namespace

}  // namespace reading_index

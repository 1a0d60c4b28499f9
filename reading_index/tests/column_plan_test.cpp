// The one column plan against a plain walk of the readings: ranges that start
// and end at and beside block and level edges, in flat stretches, where the
// extremes recur, across two and three indexes side by side, with the last
// readings held by their keeper, for blocks of 256, 512 and 700 readings,
// and of 3, as short as log-plot's tests make them, and of 7000, long
// enough that a range's columns are read back in more groups than threads,
// as log-plot's of a week's log are.
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>

#include "log_in_memory.h"
#include "reading_index/column_extremes.h"
#include "reading_index/column_plan.h"

namespace reading_index {

namespace {

constexpr std::uint64_t kReadings = 300'000;
constexpr std::uint64_t kFlatFrom = 150'000;
constexpr std::uint64_t kFlatTo = 160'000;

// Few distinct temperatures and values, so that ties are everywhere and "the
// first" matters; a flat stretch; and the lowest and highest of the whole
// log recurring at and beside block and level edges of every block size.
std::vector<log_reading::Reading> awkwardReadings()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> temperature(2000, 2010);
    std::uniform_int_distribution<int> value(10, 15);
    std::vector<log_reading::Reading> readings(kReadings);
    for (log_reading::Reading& reading : readings) {
        reading = {temperature(random), static_cast<std::uint8_t>(value(random))};
    }
    for (std::uint64_t i = kFlatFrom; i < kFlatTo; ++i) {
        readings[i] = {2005, 12};
    }
    for (const std::uint64_t at : {255, 256, 511, 512, 699, 700, 4095, 8192, 11200, 131071, 179200, 299999}) {
        readings[at].hundredths = 1990;
        readings[at].value = 0;
    }
    for (const std::uint64_t at : {0, 1, 767, 1400, 4096, 65536, 131072, 131073, 250000}) {
        readings[at].hundredths = 2020;
        readings[at].value = 255;
    }
    return readings;
}

// The readings from `from` on, held by the test as a keeper holds its latest.
class HeldTail : public HeldReadings {
public:
    HeldTail(const std::vector<log_reading::Reading>& readings, std::uint64_t from) : readings_(readings), from_(from)
    {
    }
    std::uint64_t from() const override { return from_; }
    Extremes extremes(std::uint64_t begin, std::uint64_t end) const override
    {
        EXPECT_GE(begin, from_);
        Extremes found;
        for (std::uint64_t i = begin; i < end; ++i) {
            found.take(i, pack(readings_[i]));
        }
        return found;
    }

private:
    const std::vector<log_reading::Reading>& readings_;
    std::uint64_t from_;
};

struct Layout {
    std::string name;
    std::uint64_t blockReadings;
    std::vector<std::uint64_t> cuts;  // where a new index begins
    bool heldTail;                    // the last index unfinished, its last blocks held
};

std::ostream& operator<<(std::ostream& out, const Layout& layout)
{
    return out << layout.name;
}

class ColumnPlanTest : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override
    {
        const Layout& layout = GetParam();
        indexed_ = indexLog(awkwardReadings(), layout.blockReadings, layout.cuts, !layout.heldTail);
        if (layout.heldTail) {
            // Its open block and its last whole one, whose end is not known.
            const std::uint64_t last = layout.cuts.empty() ? 0 : layout.cuts.back();
            const std::uint64_t lastBlock = last + (kReadings - last) / layout.blockReadings * layout.blockReadings;
            held_ = std::make_unique<HeldTail>(indexed_->readings, lastBlock - layout.blockReadings);
        }
    }

    // Where ranges begin and end: at, before and after every edge.
    std::vector<std::uint64_t> edges() const
    {
        const std::uint64_t n = GetParam().blockReadings;
        std::set<std::uint64_t> points{0, kReadings};
        std::vector<std::uint64_t> around{n, 2 * n, 16 * n, 17 * n, 256 * n, kFlatFrom + 3, kFlatTo - n, 8192};
        around.insert(around.end(), GetParam().cuts.begin(), GetParam().cuts.end());
        if (held_) {
            around.push_back(held_->from());
        }
        for (const std::uint64_t at : around) {
            for (const std::uint64_t point : {at - 1, at, at + 1}) {
                if (point <= kReadings) {
                    points.insert(point);
                }
            }
        }
        return {points.begin(), points.end()};
    }

    Extremes planned(std::uint64_t begin, std::uint64_t end) const
    {
        return rangeExtremes(indexed_->pieces, begin, end, held_.get(), [this] { return indexed_->log.open(); });
    }

    std::unique_ptr<IndexedLog> indexed_;
    std::unique_ptr<HeldTail> held_;
};

void expectSame(const Extremes& got, const Extremes& wanted, std::uint64_t begin, std::uint64_t end)
{
    const char* const kinds[] = {"lowest temperature", "highest temperature", "lowest value", "highest value"};
    for (int kind = 0; kind < kExtremeKinds; ++kind) {
        EXPECT_EQ(got.at[kind], wanted.at[kind]) << kinds[kind] << " of " << begin << ".." << end;
        EXPECT_EQ(got.reading[kind], wanted.reading[kind]) << kinds[kind] << " of " << begin << ".." << end;
    }
}

TEST_P(ColumnPlanTest, FindsTheFirstExtremesOfEveryRangeBetweenEdges)
{
    const std::vector<std::uint64_t> points = edges();
    for (std::size_t b = 0; b < points.size(); ++b) {
        for (std::size_t e = b + 1; e < points.size(); ++e) {
            expectSame(planned(points[b], points[e]), walked(indexed_->readings, points[b], points[e]), points[b],
                       points[e]);
        }
    }
}

TEST_P(ColumnPlanTest, GivesEachColumnsExtremesOnceInReadingOrder)
{
    struct Case {
        std::uint64_t begin;
        std::uint64_t end;
        std::uint64_t columns;
    };
    const std::uint64_t n = GetParam().blockReadings;
    const std::vector<Case> cases = {
        {0, kReadings, 1},
        {0, kReadings, 7},
        {0, kReadings, 1000},
        {1, kReadings - 1, 333},
        {kFlatFrom - 5, kFlatTo + 5, 40},
        {n - 1, 40 * n + 1, 2000},
        {10, 50, 100},
        {kReadings - 3 * n, kReadings, 17},
    };
    for (const Case& c : cases) {
        std::vector<LocatedReading> wanted;
        for (std::uint64_t column = 0; column < c.columns; ++column) {
            const std::uint64_t begin = c.begin + column * (c.end - c.begin) / c.columns;
            const std::uint64_t end = c.begin + (column + 1) * (c.end - c.begin) / c.columns;
            if (begin == end) {
                continue;
            }
            const Extremes found = walked(indexed_->readings, begin, end);
            std::set<std::uint64_t> at(found.at.begin(), found.at.end());
            for (const std::uint64_t index : at) {
                wanted.push_back({index, pack(indexed_->readings[index])});
            }
        }
        const std::vector<LocatedReading> got = columnExtremes(indexed_->pieces, c.begin, c.end, c.columns, held_.get(),
                                                               [this] { return indexed_->log.open(); });
        ASSERT_EQ(got.size(), wanted.size()) << c.begin << ".." << c.end << " in " << c.columns;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].index, wanted[i].index) << c.begin << ".." << c.end << " in " << c.columns;
            EXPECT_EQ(got[i].reading, wanted[i].reading) << c.begin << ".." << c.end << " in " << c.columns;
        }
    }
}

// The parts asked for, from the readings themselves rather than the log's
// text, each block whole: as a log that could be read only once keeps them
// aside.
BlockCache blocksFrom(const std::vector<log_reading::Reading>& readings, const std::vector<IndexPiece>& pieces,
                      const std::vector<BlockPart>& parts)
{
    std::vector<BlockRef> blocks;
    blocks.reserve(parts.size());
    for (const BlockPart& part : parts) {
        blocks.push_back(part.block);
    }
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    std::vector<BlockReadings> kept;
    for (const BlockRef& block : blocks) {
        const BlockIndex& index = *pieces[block.piece].index;
        const std::uint64_t first = pieces[block.piece].first + block.block * index.blockReadings();
        std::vector<PackedReading> whole;
        for (std::uint64_t at = first; at < first + index.blockSize(block.block); ++at) {
            whole.push_back(pack(readings[at]));
        }
        kept.emplace_back(0, std::move(whole));
    }
    return BlockCache(std::move(blocks), std::move(kept));
}

TEST_P(ColumnPlanTest, GivesEachColumnsRecordWithBlocksReadBackFromWhereverTheyAreKept)
{
    struct Case {
        std::uint64_t begin;
        std::uint64_t end;
        std::uint64_t columns;
    };
    for (const Case& c : {Case{0, kReadings, 1000}, Case{1, kReadings - 1, 333}, Case{kFlatFrom - 5, kFlatTo + 5, 40},
                          Case{10, 50, 100}}) {
        std::atomic<std::uint64_t> partsAsked{0};
        const std::vector<Extremes> got = columnRecords(
            indexed_->pieces, c.begin, c.end, c.columns, held_.get(), [&](const std::vector<BlockPart>& parts) {
                partsAsked += parts.size();
                return blocksFrom(indexed_->readings, indexed_->pieces, parts);
            });
        const std::uint64_t count = c.end - c.begin;
        std::size_t record = 0;
        for (std::uint64_t column = 0; column < c.columns; ++column) {
            const std::uint64_t begin = c.begin + column * count / c.columns;
            const std::uint64_t end = c.begin + (column + 1) * count / c.columns;
            if (begin < end) {
                ASSERT_LT(record, got.size()) << c.begin << ".." << c.end << " in " << c.columns;
                expectSame(got[record++], walked(indexed_->readings, begin, end), begin, end);
            }
        }
        EXPECT_EQ(record, got.size()) << c.begin << ".." << c.end << " in " << c.columns;
        EXPECT_GT(partsAsked.load(), 0U) << c.begin << ".." << c.end << " in " << c.columns;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ColumnPlanTest,
                         testing::Values(Layout{"Blocks256", 256, {}, false}, Layout{"Blocks512", 512, {}, false},
                                         Layout{"Blocks700", 700, {}, false},
                                         Layout{"Blocks256InTwoIndexesCutInABlock", 256, {70'001}, false},
                                         Layout{"Blocks512InTwoIndexesCutAtALevelEdge", 512, {131'072}, false},
                                         Layout{"Blocks700InThreeIndexes", 700, {11'199, 155'555}, false},
                                         Layout{"Blocks3InThreeIndexes", 3, {11'199, 155'555}, false},
                                         Layout{"Blocks7000InTwoIndexes", 7000, {100'003}, false},
                                         Layout{"Blocks512LastHeld", 512, {}, true},
                                         Layout{"Blocks700InTwoIndexesLastHeld", 700, {99'999}, true}),
                         [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

// Reads through to the log, counting the bytes read.
class CountedLog : public LogBytesReader {
public:
    CountedLog(std::unique_ptr<LogBytesReader> log, std::uint64_t& bytes) : log_(std::move(log)), bytes_(bytes) {}
    bool read(std::uint64_t offset, std::size_t count, std::string& out) const override
    {
        bytes_ += count;
        return log_->read(offset, count, out);
    }

private:
    std::unique_ptr<LogBytesReader> log_;
    std::uint64_t& bytes_;
};

TEST(ColumnPlan, ReadsBackAnEdgeBlockOnlyWhenItCanHoldAnExtreme)
{
    // A spike in the middle: no edge of a column around it can beat it. In a
    // flat stretch every edge can hold the earliest of equals.
    constexpr std::uint64_t kBlock = 256;
    std::vector<log_reading::Reading> readings(20 * kBlock, {2000, 10});
    for (std::uint64_t i = 0; i < readings.size(); ++i) {
        readings[i].hundredths = static_cast<std::int32_t>(2000 + (i < 10 * kBlock ? i % 7 : 0));
    }
    readings[5 * kBlock + 3] = {2100, 0};
    readings[5 * kBlock + 4] = {1900, 255};
    const std::unique_ptr<IndexedLog> indexed = indexLog(readings, kBlock, {}, true);
    struct Case {
        std::uint64_t begin;
        std::uint64_t end;
        bool readsBack;
    };
    for (const Case c : {Case{100, 10 * kBlock - 100, false}, Case{11 * kBlock + 5, 19 * kBlock + 5, true}}) {
        std::uint64_t bytes = 0;
        const Extremes got = rangeExtremes(indexed->pieces, c.begin, c.end, nullptr,
                                           [&] { return std::make_unique<CountedLog>(indexed->log.open(), bytes); });
        expectSame(got, walked(readings, c.begin, c.end), c.begin, c.end);
        EXPECT_EQ(bytes > 0, c.readsBack) << c.begin << ".." << c.end;
    }
}

TEST(ColumnPlan, ALogChangedUnderItsIndexIsNotReadAsIfItWereTheSame)
{
    constexpr std::uint64_t kBlock = 256;
    const std::unique_ptr<IndexedLog> indexed =
        indexLog(std::vector<log_reading::Reading>(4 * kBlock, {2000, 10}), kBlock, {}, true);
    indexed->log.overwrite(0, "x");
    EXPECT_THROW(rangeExtremes(indexed->pieces, 3, 4 * kBlock, nullptr, [&] { return indexed->log.open(); }),
                 ReadingsUnavailable);
}

}  // namespace

}  // namespace reading_index

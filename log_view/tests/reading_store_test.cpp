// The store's extremes against a plain search of every reading, over ranges
// that start and end everywhere relative to its blocks and chunks.
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

#include "log_reading/number_format.h"
#include "log_view/reading_store.h"

namespace log_view {

namespace {

// A log in memory, as the monitor writes it, that a store reads back from.
class LogInMemory : public ReadingSource {
public:
    // Writes the reading's lines and adds it to `store`.
    void write(ReadingStore& store, log_reading::Reading reading)
    {
        // Taken before the text grows, so it is the offset of the reading's first byte. The lines
        // are appended before the store hears of the reading, so it can already be read back at
        // that offset.
        const std::uint64_t start = text_.size();
        // Three digits at most for an 8-bit value, the line end and the closing null: 5 bytes. 42
        // becomes " 42" and a line end.
        char value[8];
        std::snprintf(value, sizeof value, "%3d\n", reading.value);
        text_ += log_reading::formatHundredths(reading.hundredths) + "\n" + value;
        store.add(reading, start);
    }

    // The reader refers to this log's text and does not copy it, so it must not outlive the log,
    // and it sees what is written later.
    std::unique_ptr<LogBytesReader> open() const override { return std::make_unique<Reader>(text_); }

private:
    class Reader : public LogBytesReader {
    public:
        explicit Reader(const std::string& text) : text_(text) {}
        bool read(std::uint64_t offset, std::size_t count, std::string& out) const override
        {
            // A read gives all its bytes or fails and leaves `out` as it was: with 20 bytes of
            // text, 10 from offset 15 fail, as 25 is past the end.
            if (offset + count > text_.size()) {
                return false;
            }
            out = text_.substr(offset, count);
            return true;
        }

    private:
        const std::string& text_;
    };

    // Grows with each write and is not emptied when a store is cleared, so readings added after a
    // clear start at an offset above 0.
    std::string text_;
};

// The plain search the store is held to, over `begin` up to but not including `end`; `begin` must
// be a reading that exists when the range is not empty. The strict comparisons keep the earliest
// of equal readings: for 2003, 2001, 2001 the lowest is at 1, not 2.
RangeExtremes searched(const std::vector<log_reading::Reading>& readings, std::uint64_t begin, std::uint64_t end)
{
    RangeExtremes found{begin, begin, begin, begin};
    for (std::uint64_t i = begin; i < end; ++i) {
        const log_reading::Reading r = readings[i];
        found.lowestTemperatureAt =
            r.hundredths < readings[found.lowestTemperatureAt].hundredths ? i : found.lowestTemperatureAt;
        found.highestTemperatureAt =
            r.hundredths > readings[found.highestTemperatureAt].hundredths ? i : found.highestTemperatureAt;
        found.lowestValueAt = r.value < readings[found.lowestValueAt].value ? i : found.lowestValueAt;
        found.highestValueAt = r.value > readings[found.highestValueAt].value ? i : found.highestValueAt;
    }
    return found;
}

// `begin` and `end` serve only to name the range in a failure.
void expectSame(const RangeExtremes& got, const RangeExtremes& wanted, std::uint64_t begin, std::uint64_t end)
{
    EXPECT_EQ(got.lowestTemperatureAt, wanted.lowestTemperatureAt) << begin << ".." << end;
    EXPECT_EQ(got.highestTemperatureAt, wanted.highestTemperatureAt) << begin << ".." << end;
    EXPECT_EQ(got.lowestValueAt, wanted.lowestValueAt) << begin << ".." << end;
    EXPECT_EQ(got.highestValueAt, wanted.highestValueAt) << begin << ".." << end;
}

TEST(ReadingStore, FindsTheFirstExtremesOfAnyRange)
{
    // Few distinct values, so that ties are everywhere and "the first" matters.
    std::mt19937 random(11);
    // Eleven temperatures and six values over nearly 200,000 readings.
    std::uniform_int_distribution<std::int32_t> temperature(2000, 2010);
    std::uniform_int_distribution<int> value(0, 5);
    std::vector<log_reading::Reading> readings;
    LogInMemory log;
    ReadingStore store(log);
    // 197,608 readings: three full runs of 65536 and a part of a fourth.
    const std::uint64_t count = 3 * 65536 + 1000;
    for (std::uint64_t i = 0; i < count; ++i) {
        readings.push_back({temperature(random), static_cast<std::uint8_t>(value(random))});
        log.write(store, readings.back());
    }
    ASSERT_EQ(store.size(), count);
    // Positions on and beside multiples of 256 and 65536. The 13 edges make 78 ranges with begin <
    // end. As `end` is left out of a range, none of these reaches the last reading.
    const std::uint64_t edges[] = {0, 1, 255, 256, 257, 511, 512, 65535, 65536, 65537, 100000, 131072, count - 1};
    for (const std::uint64_t begin : edges) {
        for (const std::uint64_t end : edges) {
            if (begin < end) {
                expectSame(store.extremes(begin, end), searched(readings, begin, end), begin, end);
            }
        }
    }
    // Includes `count` itself, which is a valid end, so the random ranges can take in the last
    // reading.
    std::uniform_int_distribution<std::uint64_t> position(0, count);
    for (int i = 0; i < 300; ++i) {
        std::uint64_t begin = position(random);
        std::uint64_t end = position(random);
        if (begin > end) {
            std::swap(begin, end);
        }
        // Two equal positions make an empty range, which has no extremes to compare.
        if (begin < end) {
            expectSame(store.extremes(begin, end), searched(readings, begin, end), begin, end);
        }
    }
}

TEST(ReadingStore, KeepsEveryReadingAndTheTotalsUntilCleared)
{
    LogInMemory log;
    ReadingStore store(log);
    // The lowest is neither the first nor the last, and the sum is 2350 + 0 + 1638300 + 2345 =
    // 1642995 hundredths.
    const log_reading::Reading readings[] = {{2350, 42}, {0, 0}, {1638300, 255}, {2345, 7}};
    for (const log_reading::Reading r : readings) {
        log.write(store, r);
    }
    for (std::uint64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(store.at(i).hundredths, readings[i].hundredths);
        EXPECT_EQ(store.at(i).value, readings[i].value);
    }
    EXPECT_EQ(store.totals().lowest, 0);
    EXPECT_EQ(store.totals().highest, 1638300);
    EXPECT_EQ(store.totals().sum, 2350 + 1638300 + 2345);
    // The lowest must start afresh too: a 0 kept from before would still be below the 1900 written
    // next.
    store.clear();
    EXPECT_EQ(store.size(), 0u);
    log.write(store, {1900, 1});
    EXPECT_EQ(store.totals().lowest, 1900);
    EXPECT_EQ(store.totals().sum, 1900);
}

// One thread queries the frozen copy while this one adds to the store, clears it and fills it
// again. The answers are collected first and compared after the join with `readings`, which holds
// what the store had when it was frozen.
TEST(ReadingStore, AFrozenStoreAnswersAsTheStoreWasOnAnotherThreadWhileTheStoreGoesOnAndIsCleared)
{
    std::mt19937 random(17);
    std::uniform_int_distribution<std::int32_t> temperature(1500, 3500);
    std::uniform_int_distribution<int> value(0, 255);
    const auto next = [&] {
        return log_reading::Reading{temperature(random), static_cast<std::uint8_t>(value(random))};
    };
    std::vector<log_reading::Reading> readings;
    LogInMemory log;
    ReadingStore store(log);
    // Ends inside a block, an upper level's unit and a chunk, which the
    // store goes on filling after the copy is made.
    const std::uint64_t count = 2 * 65536 + 8192 * 3 + 777;
    for (std::uint64_t i = 0; i < count; ++i) {
        readings.push_back(next());
        log.write(store, readings.back());
    }
    // The frozen store gets its own copy of the log. Writes go on appending to the original's
    // string, which may move its bytes while the other thread reads.
    const std::shared_ptr<const ReadingStore> frozen = store.frozen(std::make_shared<LogInMemory>(log));
    // Every end is at least 600, because the reader also asks for the 600 readings before it and
    // the unsigned subtraction must not wrap.
    const std::uint64_t edges[][2] = {{0, count}, {1, count - 1}, {65536, count}, {count - 9000, count}, {300, 70000}};
    std::vector<RangeExtremes> found;
    std::vector<std::vector<log_reading::Reading>> read;
    // Until the join, `found` and `read` belong to this thread alone, and `random` to the other
    // one.
    std::thread reader([&] {
        for (int round = 0; round < 20; ++round) {
            for (const auto& edge : edges) {
                found.push_back(frozen->extremes(edge[0], edge[1]));
                read.push_back(frozen->readings(edge[1] - 600, edge[1]));
            }
        }
    });
    // Takes the store from 156,425 readings to 256,425, past the next multiple of 65536 at
    // 196,608. These are not added to `readings`, which must stay as it was at the freeze.
    for (std::uint64_t i = 0; i < 100000; ++i) {
        log.write(store, next());
    }
    // The frozen copy must keep its readings through this, and through the new ones that then take
    // the same positions from 0.
    store.clear();
    for (std::uint64_t i = 0; i < 1000; ++i) {
        log.write(store, next());
    }
    reader.join();
    ASSERT_EQ(found.size(), 20 * std::size(edges));
    EXPECT_EQ(frozen->size(), count);
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Answers were pushed range by range within each round, so the remainder finds the range:
        // answer 7 belongs to edges[2].
        const auto& edge = edges[i % std::size(edges)];
        expectSame(found[i], searched(readings, edge[0], edge[1]), edge[0], edge[1]);
        // Stops here on a wrong size, before the loop indexes past the end.
        ASSERT_EQ(read[i].size(), 600u);
        for (std::size_t r = 0; r < 600; ++r) {
            const log_reading::Reading wanted = readings[edge[1] - 600 + r];
            EXPECT_EQ(read[i][r].hundredths, wanted.hundredths);
            EXPECT_EQ(read[i][r].value, wanted.value);
        }
    }
}

}  // namespace

}  // namespace log_view

// A log's blocks read back from its bytes (reading_index's read-back), the
// bytes any the fuzzer makes: the log read once with the one reader of its
// lines, each reading appended with its place to an index of small blocks,
// then a few ranges' columns asked of it, their parts of blocks read back
// from inside a block as well as whole, and every block read back whole.
// Over the same bytes every column's extremes are those a plain walk of the
// readings finds (the first of equal extremes kept), and every block read
// back is its readings, never a failure; over the bytes cut short, an answer
// is that same one or ReadingsUnavailable, never another.
//
// Input: one byte that chooses the block's readings (its low six bits, 1 to
// 64) and whether the index is finished (its next bit), then the log's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "log_reading/located_line_reader.h"
#include "reading_index/block_index.h"
#include "reading_index/block_read_back.h"
#include "reading_index/column_extremes.h"
#include "reading_index/column_plan.h"
#include "reading_index/extremes.h"
#include "reading_index/log_bytes.h"
#include "reading_index/packed_reading.h"

namespace {

using reading_index::BlockCache;
using reading_index::BlockIndex;
using reading_index::BlockPart;
using reading_index::Extremes;
using reading_index::IndexPiece;
using reading_index::PackedReading;

constexpr unsigned kBlockReadingsMask = 0x3F;
constexpr unsigned kFinishedBit = 0x40;
constexpr int kQuestions = 4;
constexpr std::uint64_t kMostColumns = 40;

// The log's bytes, the first `size` of them: the log as it is when read back.
class BytesReader : public reading_index::LogBytesReader {
public:
    BytesReader(std::string_view bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}
    bool read(std::uint64_t offset, std::size_t count, std::string& out) const override
    {
        if (offset > size_ || count > size_ - offset) {
            return false;
        }
        out.assign(bytes_.substr(static_cast<std::size_t>(offset), count));
        return true;
    }

private:
    std::string_view bytes_;
    std::uint64_t size_;
};

// The readings no block read back can give, from from() to the last: kept
// whole, as log-plot keeps a log's last block.
class HeldTail : public reading_index::HeldReadings {
public:
    HeldTail(const std::vector<PackedReading>& readings, std::uint64_t from) : readings_(readings), from_(from) {}
    std::uint64_t from() const override { return from_; }
    Extremes extremes(std::uint64_t begin, std::uint64_t end) const override
    {
        fuzz::require(from_ <= begin && begin < end && end <= readings_.size(),
                      "held readings asked outside what is held");
        Extremes found;
        for (std::uint64_t i = begin; i < end; ++i) {
            found.take(i, readings_[static_cast<std::size_t>(i)]);
        }
        return found;
    }

private:
    const std::vector<PackedReading>& readings_;
    std::uint64_t from_;
};

// The first lowest and highest temperature and value of [begin, end), by
// looking at each reading in turn.
Extremes walked(const std::vector<PackedReading>& readings, std::uint64_t begin, std::uint64_t end)
{
    Extremes found;
    for (std::uint64_t i = begin; i < end; ++i) {
        const PackedReading r = readings[static_cast<std::size_t>(i)];
        if (found.empty()) {
            found.held = {true, true, true, true};
            found.reading = {r, r, r, r};
            found.at = {i, i, i, i};
            continue;
        }
        using reading_index::temperatureOf;
        using reading_index::valueOf;
        const auto keep = [&](int kind, std::uint32_t (*of)(PackedReading), bool lowest) {
            const std::uint32_t held = of(found.reading[kind]);
            if (lowest ? of(r) < held : of(r) > held) {
                found.reading[kind] = r;
                found.at[kind] = i;
            }
        };
        keep(reading_index::kLowestTemperature, temperatureOf, true);
        keep(reading_index::kHighestTemperature, temperatureOf, false);
        keep(reading_index::kLowestValue, valueOf, true);
        keep(reading_index::kHighestValue, valueOf, false);
    }
    return found;
}

bool sameExtremes(const Extremes& a, const Extremes& b)
{
    return a.held == b.held && a.reading == b.reading && a.at == b.at;
}

std::string describe(const Extremes& found)
{
    std::string text;
    for (int kind = 0; kind < reading_index::kExtremeKinds; ++kind) {
        text += found.held[kind] ? " " + std::to_string(found.at[kind]) + "=" +
                                       std::to_string(reading_index::temperatureOf(found.reading[kind])) + "/" +
                                       std::to_string(reading_index::valueOf(found.reading[kind]))
                                 : " -";
    }
    return text;
}

// The questions' ranges and column counts, drawn from the log's own bytes.
class Draws {
public:
    explicit Draws(std::string_view bytes)
    {
        for (const char c : bytes) {
            state_ = (state_ ^ static_cast<unsigned char>(c)) * kFnvPrime;
        }
    }
    std::uint64_t below(std::uint64_t bound)
    {
        state_ += kGolden;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return (z ^ (z >> 31U)) % bound;
    }

private:
    static constexpr std::uint64_t kFnvPrime = 0x100000001B3ULL;
    static constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
    std::uint64_t state_ = 0xCBF29CE484222325ULL;
};

struct Question {
    std::uint64_t begin;
    std::uint64_t end;
    std::uint64_t columns;
};

// The columns' extremes as a plain walk finds them: [begin, end) cut as
// evenly as whole readings allow, the empty columns (more columns than
// readings) left out.
std::vector<Extremes> walkedColumns(const std::vector<PackedReading>& readings, const Question& question)
{
    const std::uint64_t count = question.end - question.begin;
    std::vector<Extremes> columns;
    for (std::uint64_t c = 0; c < question.columns; ++c) {
        const std::uint64_t from = question.begin + c * count / question.columns;
        const std::uint64_t to = question.begin + (c + 1) * count / question.columns;
        if (from != to) {
            columns.push_back(walked(readings, from, to));
        }
    }
    return columns;
}

std::string named(const Question& question, std::uint64_t blockReadings)
{
    return "readings [" + std::to_string(question.begin) + ", " + std::to_string(question.end) + ") in " +
           std::to_string(question.columns) + " columns, blocks of " + std::to_string(blockReadings);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::uint64_t blockReadings = (data[0] & kBlockReadingsMask) + 1U;
    const bool finished = (data[0] & kFinishedBit) != 0;
    const std::string_view log = fuzz::asText(data + 1, size - 1);

    BlockIndex index(blockReadings);
    std::vector<PackedReading> readings;
    const auto onReading = [&](const log_reading::Reading& reading, std::uint64_t place) {
        readings.push_back(reading_index::pack(reading));
        index.append(readings.back(), place);
    };
    log_reading::LocatedLineReader reader;
    // Lines that are no readings are read past, as log-view reads them.
    reader.feed(log, 0, onReading, [](const log_reading::LineProblem& /*problem*/) {});
    const std::size_t beforeEnd = readings.size();
    reader.finishLog(onReading);
    // A reading the log's end completed has no line end, which a block read
    // back whole needs: its block is held, as log-plot holds the last.
    const bool endCompletedOne = readings.size() != beforeEnd;
    if (finished) {
        index.finish(log.size());
    }
    if (readings.empty()) {
        return 0;
    }

    // Held: from the first block the index cannot read back (the open one,
    // or a last whole one whose end is not known), or the one with the
    // reading the log's end completed.
    std::uint64_t heldFrom = readings.size();
    for (std::uint64_t block = 0; block * blockReadings < readings.size(); ++block) {
        if (!index.readable(block)) {
            heldFrom = block * blockReadings;
            break;
        }
    }
    if (endCompletedOne) {
        heldFrom = std::min<std::uint64_t>(heldFrom, (readings.size() - 1) / blockReadings * blockReadings);
    }
    const HeldTail held(readings, heldFrom);
    const std::vector<IndexPiece> pieces{{&index, 0}};
    const std::uint64_t total = readings.size();

    // Every block before the held ones read back whole is its readings.
    const BytesReader whole(log, log.size());
    for (std::uint64_t block = 0; block * blockReadings < heldFrom; ++block) {
        const std::vector<PackedReading> got = reading_index::readBlock(whole, index, block);
        const auto first = readings.begin() + static_cast<std::ptrdiff_t>(block * blockReadings);
        const std::vector<PackedReading> expected(first, first + static_cast<std::ptrdiff_t>(index.blockSize(block)));
        fuzz::require(got == expected, "block " + std::to_string(block) + " of " + std::to_string(blockReadings) +
                                           " read back as " + std::to_string(got.size()) + " readings, not its " +
                                           std::to_string(expected.size()));
    }

    Draws draws(log);
    std::vector<Question> questions{{0, total, 1}, {0, total, std::min(total, kMostColumns)}};
    for (int q = 0; q < kQuestions; ++q) {
        const std::uint64_t begin = draws.below(total);
        const std::uint64_t end = begin + 1 + draws.below(total - begin);
        questions.push_back({begin, end, 1 + draws.below(kMostColumns)});
    }
    // The log cut short somewhere, as when it was emptied and written again.
    const BytesReader cut(log, draws.below(log.size() + 1));

    for (const Question& question : questions) {
        const std::vector<Extremes> expected = walkedColumns(readings, question);
        for (const BytesReader* bytes : {&whole, &cut}) {
            const reading_index::BlockReader readBack = [&](std::vector<BlockPart> parts) -> BlockCache {
                return reading_index::readBlocks(*bytes, pieces, std::move(parts));
            };
            std::vector<Extremes> got;
            try {
                got = reading_index::columnRecords(pieces, question.begin, question.end, question.columns, &held,
                                                   readBack);
            } catch (const reading_index::ReadingsUnavailable&) {
                fuzz::require(bytes != &whole, named(question, blockReadings) + ": unavailable over unchanged bytes");
                continue;
            }
            fuzz::require(got.size() == expected.size(), named(question, blockReadings) + ": " +
                                                             std::to_string(got.size()) + " columns, not " +
                                                             std::to_string(expected.size()));
            for (std::size_t c = 0; c < got.size(); ++c) {
                fuzz::require(sameExtremes(got[c], expected[c]), named(question, blockReadings) + ", column " +
                                                                     std::to_string(c) + ":" + describe(got[c]) +
                                                                     ", where a walk finds" + describe(expected[c]) +
                                                                     (bytes == &whole ? "" : " (the log cut short)"));
            }
        }
    }
    return 0;
}

// The follower's store against the log read line by line: a log long enough
// to be read on every core, with lines that are no readings at the places
// where the pieces meet, growing while its history is read. Every answer read
// back from the file is compared with the readings themselves.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/number_format.h"
#include "log_reading/reading_assembler.h"
#include "log_view/log_follower.h"
#include "read_all.h"
#include "test_support/scratch_dir.h"

namespace log_view {

namespace {

// What the log says, read in order by the log tools' own rule.
struct LogTruth {
    std::vector<log_reading::Reading> readings;
    std::uint64_t problems = 0;
    std::uint64_t lastProblemLine = 0;
    std::string lastProblem;
};

LogTruth readLineByLine(const std::string& text)
{
    LogTruth truth;
    log_reading::LineSplitter splitter(log_reading::kLongestLineRead);
    log_reading::ReadingAssembler assembler;
    splitter.feed(text, [&](const log_reading::SplitLine& line) {
        const log_reading::AssembledLine taken = assembler.take(line);
        if (taken.kind == log_reading::AssembledLine::Kind::Reading) {
            truth.readings.push_back({taken.reading.hundredths, taken.reading.value});
        } else if (taken.kind == log_reading::AssembledLine::Kind::Problem) {
            ++truth.problems;
            truth.lastProblemLine = assembler.lineNumber();
            truth.lastProblem = assembler.problem();
        }
    });
    return truth;
}

// A log of `readings` readings with, about once in `oddEvery`, what a log may
// also hold: a line that is no reading, a temperature without its value, a
// value out of range, a line far too long, Windows line ends.
std::string writeLog(std::mt19937& random, std::uint64_t readings, int oddEvery)
{
    std::uniform_int_distribution<std::int32_t> temperature(1500, 3500);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> oddity(0, oddEvery);
    std::string text;
    char line[32];
    for (std::uint64_t i = 0; i < readings; ++i) {
        switch (oddity(random)) {
        case 0:
            text += "link lost\n";
            break;
        case 1:
            text += log_reading::formatHundredths(temperature(random)) + "\n";  // its value never came
            break;
        case 2:
            text += "20.00\n256\n";
            break;
        case 3:
            text += std::string(300, '7') + "\n";
            break;
        case 4:
            text += "21.25\r\n  9\r\n";
            continue;
        default:
            break;
        }
        std::snprintf(line, sizeof line, "%3d\n", value(random));
        text += log_reading::formatHundredths(temperature(random)) + "\n" + line;
    }
    return text;
}

void append(const std::string& path, const std::string& text)
{
    std::ofstream log(path, std::ios::binary | std::ios::app);
    log << text;
}

std::vector<IndexedReading> searchedColumns(const std::vector<log_reading::Reading>& readings, std::uint64_t begin,
                                            std::uint64_t end, std::uint64_t columns)
{
    std::vector<IndexedReading> found;
    const std::uint64_t count = end - begin;
    for (std::uint64_t column = 0; column < columns; ++column) {
        const std::uint64_t first = begin + column * count / columns;
        const std::uint64_t last = begin + (column + 1) * count / columns;
        if (first == last) {
            continue;
        }
        std::array<std::uint64_t, 4> at{first, first, first, first};
        for (std::uint64_t i = first; i < last; ++i) {
            const log_reading::Reading r = readings[i];
            at[0] = r.hundredths < readings[at[0]].hundredths ? i : at[0];
            at[1] = r.hundredths > readings[at[1]].hundredths ? i : at[1];
            at[2] = r.value < readings[at[2]].value ? i : at[2];
            at[3] = r.value > readings[at[3]].value ? i : at[3];
        }
        std::sort(at.begin(), at.end());
        const auto unique = std::unique(at.begin(), at.end());
        for (auto i = at.begin(); i != unique; ++i) {
            found.push_back({*i, readings[*i]});
        }
    }
    return found;
}

void expectSameReadings(const std::vector<log_reading::Reading>& got, const std::vector<log_reading::Reading>& truth,
                        std::uint64_t begin, std::uint64_t end)
{
    ASSERT_EQ(got.size(), end - begin);
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].hundredths, truth[begin + i].hundredths) << "reading " << begin + i;
        ASSERT_EQ(got[i].value, truth[begin + i].value) << "reading " << begin + i;
    }
}

void expectSameColumns(const std::vector<IndexedReading>& got, const std::vector<IndexedReading>& wanted,
                       const std::string& range, std::uint64_t columns = 0)
{
    for (std::size_t i = 0; i < std::min(got.size(), wanted.size()); ++i) {
        ASSERT_EQ(got[i].index, wanted[i].index) << range << " columns " << columns;
        ASSERT_EQ(got[i].reading.hundredths, wanted[i].reading.hundredths) << range;
        ASSERT_EQ(got[i].reading.value, wanted[i].reading.value) << range;
    }
    ASSERT_EQ(got.size(), wanted.size()) << range;
}

// The follower's count of readings, of lines that are none and the last of
// them, and the sum of every temperature, as the log read line by line has them.
void expectCountsAsTheLogSays(const LogFollower& follower, const LogTruth& truth)
{
    EXPECT_EQ(follower.status().runs, 1U);  // read on from where the history ended, not read anew
    ASSERT_EQ(follower.readings().size(), truth.readings.size());
    EXPECT_EQ(follower.runProblems(), truth.problems);
    ASSERT_TRUE(follower.lastProblem());
    EXPECT_EQ(follower.lastProblem()->lineNumber, truth.lastProblemLine);
    EXPECT_EQ(follower.lastProblem()->message, truth.lastProblem);
    std::int64_t sum = 0;
    for (const log_reading::Reading r : truth.readings) {
        sum += r.hundredths;
    }
    EXPECT_EQ(follower.readings().totals().sum, sum);
}

// Seldom, as in a monitor's log; and often enough that some of the pieces
// read on their own start inside a reading, and are read again in order.
class LogStore : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(OddLines, LogStore, testing::Values(4000, 40));

TEST_P(LogStore, AnswersFromTheLogAsItsLinesSayWhileItGrowsDuringItsHistory)
{
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    std::mt19937 random(18);
    // Long enough to be read on every core; it ends inside a reading.
    std::string text = writeLog(random, 4'000'000, GetParam()) + "22.22\n";
    writeWholeFile(path, text);

    LogFollower follower(path);
    ASSERT_TRUE(follower.poll());
    EXPECT_FALSE(follower.history().done);
    EXPECT_EQ(follower.history().bytesTotal, text.size());
    // The monitor writes on while the history is read: the reading cut at
    // the end, then more.
    const std::string more = " 17\n" + writeLog(random, 50'000, GetParam());
    append(path, more);
    text += more;
    readAll(follower);

    const LogTruth truth = readLineByLine(text);
    const ReadingStore& store = follower.readings();
    ASSERT_NO_FATAL_FAILURE(expectCountsAsTheLogSays(follower, truth));
    EXPECT_EQ(follower.history().bytesRead, text.size());

    std::uniform_int_distribution<std::uint64_t> position(0, store.size());
    std::uniform_int_distribution<std::uint64_t> length(1, 20'000);
    const std::uint64_t columnChoices[] = {1, 7, 1600, 6400};
    for (int i = 0; i < 200; ++i) {
        const std::uint64_t begin = std::min(position(random), store.size() - 1);
        // Short ranges as the page reads whole, and ranges of any length.
        const std::uint64_t end =
            i % 2 == 0 ? std::min(store.size(), begin + length(random)) : std::max(begin + 1, position(random));
        const std::string range = std::to_string(begin) + ".." + std::to_string(end);
        if (end - begin <= 20'000) {
            expectSameReadings(store.readings(begin, end), truth.readings, begin, end);
        }
        const std::uint64_t columns = columnChoices[i % 4];
        expectSameColumns(store.columnExtremes(begin, end, columns),
                          searchedColumns(truth.readings, begin, end, columns), range, columns);
    }
    // The whole run, as the page first asks for it.
    expectSameColumns(store.columnExtremes(0, store.size(), 1600),
                      searchedColumns(truth.readings, 0, store.size(), 1600), "the whole run");
}

TEST(LogStoreFlat, AFlatRunGivesEachColumnItsFirstReadingAndTheOneThatStandsOut)
{
    // Every block as extreme as every other: each column's extremes are its
    // first reading, wherever a column's edge cuts a block, but for the one
    // reading that stands out.
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    std::string text;
    const int readings = 300'000;
    for (int i = 0; i < readings; ++i) {
        text += i == 123'456 ? "20.01\n  5\n" : "20.00\n  5\n";
    }
    writeWholeFile(path, text);
    LogFollower follower(path);
    readAll(follower);
    const LogTruth truth = readLineByLine(text);
    const ReadingStore& store = follower.readings();
    ASSERT_EQ(store.size(), truth.readings.size());
    for (const std::uint64_t columns : {1, 3, 577, 1600, 6400}) {
        for (const std::uint64_t begin : {0, 1, 511, 513, 100'000}) {
            const std::string range = std::to_string(begin) + ".." + std::to_string(store.size());
            expectSameColumns(store.columnExtremes(begin, store.size(), columns),
                              searchedColumns(truth.readings, begin, store.size(), columns), range, columns);
        }
    }
}

// Where the history reader cuts a long log: a piece starts near each
// multiple of this many bytes.
constexpr std::uint64_t kHistoryPieceBytes = std::uint64_t{512} << 10;

TEST(LogStoreRenumbered, APieceThatHeldAReadingMoreThanItsOwnReaderFoundNumbersTheRestRight)
{
    // Where a piece starts, a reading's value line, and then no temperature
    // line for long: the piece's own reader leaves the value out, as it
    // would a log's first line, so the pieces after it, read meanwhile, are
    // numbered a reading short. Read again in order, the piece holds that
    // reading, and the rest of the history must be numbered from there.
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    std::mt19937 random(33);
    std::string text = writeLog(random, 150'000, 4000);
    const std::string temperature = "23.45\n";
    const std::uint64_t pieceStart = 3 * kHistoryPieceBytes;
    ASSERT_LT(text.size() + temperature.size() + 2, pieceStart);
    text += std::string(pieceStart - text.size() - temperature.size() - 1, '7') + "\n" + temperature;
    ASSERT_EQ(text.size(), pieceStart);
    text += " 42\n";
    for (int i = 0; i < 1000; ++i) {
        text += "link lost\n";
    }
    text += writeLog(random, 4'000'000, 4000);
    writeWholeFile(path, text);

    LogFollower follower(path);
    ASSERT_TRUE(follower.poll());
    EXPECT_FALSE(follower.history().done);
    readAll(follower);

    const LogTruth truth = readLineByLine(text);
    const ReadingStore& store = follower.readings();
    ASSERT_NO_FATAL_FAILURE(expectCountsAsTheLogSays(follower, truth));
    std::uniform_int_distribution<std::uint64_t> position(0, store.size() - 20'000);
    for (int i = 0; i < 50; ++i) {
        const std::uint64_t begin = position(random);
        expectSameReadings(store.readings(begin, begin + 20'000), truth.readings, begin, begin + 20'000);
    }
    expectSameColumns(store.columnExtremes(0, store.size(), 1600),
                      searchedColumns(truth.readings, 0, store.size(), 1600), "the whole run");
}

// Readings numbered `first` on, as the monitor logs them, each with the
// temperature line `temperature` and its number as its value: every one as
// long as the next.
std::string numberedReadings(std::uint64_t first, std::uint64_t count, const std::string& temperature = "20.00")
{
    std::string text;
    char value[8];
    for (std::uint64_t i = first; i < first + count; ++i) {
        std::snprintf(value, sizeof value, "%3d\n", static_cast<int>(i % 256));
        text += temperature + "\n" + value;
    }
    return text;
}

// Appends each write to the log in turn, with the follower reading all there
// is after each; then every reading is read back from the log, block by block.
void expectEveryBlockReadBack(const std::vector<std::string>& writes, HistorySizes sizes = {})
{
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    writeWholeFile(path, "");
    LogFollower follower(path, lookAtLog, sizes);
    std::string text;
    for (const std::string& write : writes) {
        append(path, write);
        text += write;
        readAll(follower);
    }
    const LogTruth truth = readLineByLine(text);
    const ReadingStore& store = follower.readings();
    ASSERT_EQ(store.size(), truth.readings.size());
    EXPECT_EQ(follower.runProblems(), truth.problems);
    expectSameReadings(store.readings(0, store.size()), truth.readings, 0, store.size());
    expectSameColumns(store.columnExtremes(0, store.size(), 8192),
                      searchedColumns(truth.readings, 0, store.size(), 8192), "the whole run", 8192);
}

// The last reading of each block of the store's: a value line cut there by
// the end of what the follower read is the cut that matters.
constexpr std::uint64_t kBlockReadings = ReadingStore::kBlockReadings;
// How much of the log one look reads, a long log being read in looks of it.
constexpr std::uint64_t kLookBytes = std::uint64_t{4} << 20;

TEST(LogStoreCut, AValueLineTheWriterHasNotEndedYetAtABlockEdgeLeavesItsBlockReadable)
{
    // The monitor stopped between the value's digits and their line end.
    expectEveryBlockReadBack(
        {numberedReadings(0, kBlockReadings - 1) + "25.00\n 42", "\n" + numberedReadings(kBlockReadings, 10'000)});
}

TEST(LogStoreCut, ALookOfALongLogEndingBeforeAValueLinesEndAtABlockEdgeLeavesItsBlockReadable)
{
    // Written whole before the follower looks, shorter than a log read on
    // every core: read in looks, the first of which ends just before the
    // line end of a block's last reading. Readings of 10 and 11 bytes put
    // that line end there.
    const std::uint64_t blocks = (kLookBytes + 1) / (kBlockReadings * 10);
    const std::uint64_t readings = blocks * kBlockReadings;
    const std::uint64_t wide = kLookBytes + 1 - readings * 10;
    ASSERT_LE(wide, readings);
    const std::string text = numberedReadings(0, wide, "120.00") + numberedReadings(wide, readings - wide) +
                             numberedReadings(readings, 20'000);
    ASSERT_EQ(text[kLookBytes], '\n');
    ASSERT_EQ(readLineByLine(text.substr(0, kLookBytes + 1)).readings.size(), readings);
    expectEveryBlockReadBack({text});
}

TEST(LogStoreCut, ALogAppendedInPiecesCutAfterValueLinesAtBlockEdgesKeepsEveryBlockReadable)
{
    // As `cat big >> log_fac.txt` writes it, each write cut anywhere: here
    // each just before the line end of a block's last reading.
    const std::string text = numberedReadings(0, 100 * kBlockReadings + 77);
    std::vector<std::string> writes;
    std::size_t from = 0;
    for (std::uint64_t block = 1; block <= 100; ++block) {
        const std::size_t cut = block * kBlockReadings * 10 - 1;
        writes.push_back(text.substr(from, cut - from));
        from = cut;
    }
    writes.push_back(text.substr(from));
    expectEveryBlockReadBack(writes);
}

// Blocks whose lines are not all as long as the monitor's, or hold lines that
// are no readings, so that where a reading lies in its block is not where
// its block's length shared evenly puts it.
struct UnevenLog {
    const char* name;
    std::string text;
};

std::string unevenLog(const char* narrow, const char* wide, bool wideFirst, int oddEvery, const char* odd,
                      const char* lineEnd)
{
    std::string text;
    char value[8];
    for (std::uint64_t i = 0; i < 300 * kBlockReadings; ++i) {
        if (oddEvery > 0 && i % static_cast<std::uint64_t>(oddEvery) == 0) {
            text += odd;
        }
        const bool firstHalf = i % kBlockReadings < kBlockReadings / 2;
        std::snprintf(value, sizeof value, "%3d", static_cast<int>(i * 7 % 256));
        text += std::string(firstHalf == wideFirst ? wide : narrow) + lineEnd + value + lineEnd;
    }
    return text;
}

TEST(LogStoreParts, APartOfABlockIsReadAsTheWholeBlockReadsItWhateverItsLinesLengths)
{
    const std::string tooLong = std::string(300, '7') + "\n";
    const UnevenLog logs[] = {
        {"short lines, then long ones", unevenLog("5.00", "120.00", false, 0, "", "\n")},
        {"long lines, then short ones", unevenLog("5.00", "120.00", true, 0, "", "\n")},
        {"lines that are no readings", unevenLog("20.00", "21.00", false, 97, "link lost\n", "\n")},
        {"temperatures without their values", unevenLog("20.00", "21.00", false, 131, "22.22\n", "\n")},
        {"lines too long", unevenLog("20.00", "21.00", false, 211, tooLong.c_str(), "\n")},
        {"Windows line ends and holes", unevenLog("9.50", "10.50", true, 89, "\r\n\0\0\0\r\n", "\r\n")},
    };
    for (const UnevenLog& log : logs) {
        SCOPED_TRACE(log.name);
        ScratchDir dir;
        const std::string path = dir.file("log_fac.txt");
        writeWholeFile(path, log.text);
        LogFollower follower(path);
        readAll(follower);
        const LogTruth truth = readLineByLine(log.text);
        const ReadingStore& store = follower.readings();
        ASSERT_EQ(store.size(), truth.readings.size());
        // Columns a block and a bit wide, and wider: most of them begin
        // inside a block, which is read from there to its end.
        const std::uint64_t count = store.size();
        for (const std::uint64_t columns : {count / 700, count / 1300, count / 5000, count / 200}) {
            expectSameColumns(store.columnExtremes(0, count, columns),
                              searchedColumns(truth.readings, 0, count, columns), "the whole run", columns);
            const std::uint64_t begin = 3 * kBlockReadings + 100;
            const std::uint64_t end = count / 2 + 333;
            expectSameColumns(store.columnExtremes(begin, end, columns),
                              searchedColumns(truth.readings, begin, end, columns), "half the run", columns);
        }
        // Readings from inside a block to inside another, as the CSV asks.
        for (const std::uint64_t begin : {kBlockReadings * 5 + 1, kBlockReadings * 9 + 300, kBlockReadings * 20 - 1}) {
            const std::uint64_t end = begin + 3 * kBlockReadings + 17;
            expectSameReadings(store.readings(begin, end), truth.readings, begin, end);
            expectSameReadings(store.readings(begin, begin + 20), truth.readings, begin, begin + 20);
        }
    }
}

TEST(LogStoreCut, ReadingsAfterAHistoryThatEndsInAHoleAreReadBackFromWhereTheyAre)
{
    // The history's last pieces hold nothing but a hole's lines: the
    // follower's reader goes on past them, and the readings appended after
    // the history, more than the store keeps in memory, are read back from
    // where they lie, past the hole.
    std::string hole;
    for (int line = 0; line < 50; ++line) {
        hole += std::string(200, '\0') + "\n";
    }
    expectEveryBlockReadBack({numberedReadings(0, 3 * kBlockReadings + 5) + hole,
                              numberedReadings(3 * kBlockReadings + 5, 40 * kBlockReadings)},
                             HistorySizes{1, 1024});
}

// How many times the follower began to read its run's history on every
// core, once what it has read is taken in and it has looked again and again.
std::uint64_t historyStartsAfterLooks(LogFollower& follower, int looks)
{
    for (int look = 0; look < looks; ++look) {
        if (!follower.poll()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return follower.history().starts;
}

TEST(LogStoreHistory, ALongLogWithNoLineEndIsReadOnceAndThenWaitedOn)
{
    // A hole (a file made long and never written), and a line that never ends.
    const std::uint64_t size = std::uint64_t{40} << 20;
    for (const char fill : {'\0', 'A'}) {
        SCOPED_TRACE(fill == 'A' ? "'A' bytes" : "a hole");
        ScratchDir dir;
        const std::string path = dir.file("log_fac.txt");
        if (fill == 'A') {
            writeWholeFile(path, std::string(size, fill));
        } else {
            writeWholeFile(path, "");
            std::filesystem::resize_file(path, size);
        }
        LogFollower follower(path);
        EXPECT_EQ(historyStartsAfterLooks(follower, 200), 1U);
        EXPECT_TRUE(follower.history().done);
        EXPECT_EQ(follower.history().bytesRead, size);
        EXPECT_EQ(follower.readings().size(), 0U);
    }
}

TEST(LogStoreHistory, PiecesWithNoLineStartNearTheirStartCostNoSecondRead)
{
    // Twenty lines that are no readings, each long enough to run across the
    // place where a piece of the history would start, so that the piece
    // before reads on over it; the readings after them numbered right the
    // first time.
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    std::mt19937 random(12);
    std::string text;
    for (std::uint64_t line = 1; line <= 20; ++line) {
        const std::uint64_t pieceStart = line * 4 * kHistoryPieceBytes;
        while (text.size() + 7000 < pieceStart) {
            text += writeLog(random, 50, 4000);
        }
        text += std::string(12'000, '7') + "\n";
    }
    while (text.size() < std::uint64_t{21} * 4 * kHistoryPieceBytes) {
        text += writeLog(random, 50, 4000);
    }
    writeWholeFile(path, text);
    LogFollower follower(path);
    ASSERT_TRUE(follower.poll());
    EXPECT_FALSE(follower.history().done);
    readAll(follower);
    EXPECT_EQ(follower.history().starts, 1U);
    ASSERT_NO_FATAL_FAILURE(expectCountsAsTheLogSays(follower, readLineByLine(text)));
}

TEST(LogStoreOffsets, ReadingsPastFourGigabytesOfTheLogAreReadBackFromWhereTheyAre)
{
    // NUL bytes further than 32-bit offsets reach (sparse: they take no
    // disk), across thousands of the pieces a long log is read in, then
    // readings. A run of NUL bytes that long is no hole but a line too long.
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    const std::uint64_t hole = (std::uint64_t{1} << 32) + 12345;
    std::mt19937 random(64);
    const std::string readings = "\n" + writeLog(random, 3000, 4000);
    {
        std::ofstream log(path, std::ios::binary);
        log.seekp(static_cast<std::streamoff>(hole));
        log << readings;
    }
    LogFollower follower(path);
    readAll(follower);

    const LogTruth truth = readLineByLine(std::string(1, '\0') + readings);  // the NUL bytes as a short hole
    const ReadingStore& store = follower.readings();
    ASSERT_EQ(store.size(), truth.readings.size());
    EXPECT_EQ(follower.runProblems(), truth.problems + 1);
    EXPECT_EQ(follower.history().bytesRead, hole + readings.size());
    expectSameReadings(store.readings(0, store.size()), truth.readings, 0, store.size());
    expectSameColumns(store.columnExtremes(0, store.size(), 100), searchedColumns(truth.readings, 0, store.size(), 100),
                      "the whole run");
}

TEST(LogStoreChanged, ALogEmptiedWhileItsHistoryIsReadStartsANewRun)
{
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    std::mt19937 random(7);
    writeWholeFile(path, writeLog(random, 4'000'000, 4000));
    LogFollower follower(path);
    ASSERT_TRUE(follower.poll());
    EXPECT_FALSE(follower.history().done);
    // Emptied and written again by a new monitor, however far the history got.
    const std::string again = writeLog(random, 1000, 4000);
    writeWholeFile(path, again);
    readAll(follower);

    const LogTruth truth = readLineByLine(again);
    EXPECT_EQ(follower.status().runs, 2U);
    ASSERT_EQ(follower.readings().size(), truth.readings.size());
    expectSameReadings(follower.readings().readings(0, truth.readings.size()), truth.readings, 0,
                       truth.readings.size());
}

TEST(LogStoreChanged, ReadingsOfALogThatChangedAreNotMadeUp)
{
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    std::mt19937 random(5);
    writeWholeFile(path, writeLog(random, 20'000, 4000));
    LogFollower follower(path);
    readAll(follower);
    const std::uint64_t count = follower.readings().size();
    // Emptied and written again, but not looked at yet.
    writeWholeFile(path, "99.99\n255\n");
    EXPECT_THROW(follower.readings().readings(0, count / 2), ReadingsUnavailable);
    EXPECT_THROW(follower.readings().columnExtremes(0, count, 100), ReadingsUnavailable);
}

TEST(LogStoreChanged, ALogCutShorterUnderItsReadingsFailsEveryAnswerThatNeedsWhatWent)
{
    ScratchDir dir;
    const std::string path = dir.file("log_fac.txt");
    const std::uint64_t count = 200 * kBlockReadings;
    const std::string text = numberedReadings(0, count);
    writeWholeFile(path, text);
    LogFollower follower(path);
    readAll(follower);
    const ReadingStore& store = follower.readings();
    ASSERT_EQ(store.size(), count);
    // Cut inside a block's readings, but not looked at yet: the same file,
    // with the same start.
    const std::uint64_t cutBlock = 120;
    std::filesystem::resize_file(path, cutBlock * kBlockReadings * 10 + 1234);
    const LogTruth truth = readLineByLine(text);

    struct Ask {
        const char* name;
        std::uint64_t begin;
        std::uint64_t end;
        std::uint64_t columns;
        // Whether the range's extremes need the lost readings too: those of a
        // range of whole blocks are in memory, and where every value recurs,
        // a part at the range's end never holds its first extreme.
        bool extremesRead;
    };
    const Ask gone[] = {
        {"columns that begin inside the cut block", cutBlock * kBlockReadings + 200, count - kBlockReadings, 7, true},
        {"the whole run's columns", 0, count, 6400, false},
        {"columns a block and a bit wide", 0, count, count / 700, false},
        {"the end of the cut block", cutBlock * kBlockReadings + 400, cutBlock * kBlockReadings + 500, 1, true},
        {"the start of a block after the cut", (cutBlock + 5) * kBlockReadings, (cutBlock + 5) * kBlockReadings + 9, 1,
         true},
    };
    for (const Ask& ask : gone) {
        EXPECT_THROW(store.columnExtremes(ask.begin, ask.end, ask.columns), ReadingsUnavailable) << ask.name;
        EXPECT_THROW(store.readings(ask.begin, ask.end), ReadingsUnavailable) << ask.name;
        if (ask.extremesRead) {
            EXPECT_THROW(store.extremes(ask.begin, ask.end), ReadingsUnavailable) << ask.name;
        }
    }
    // What is still there is read back as it was.
    const std::uint64_t kept = (cutBlock - 1) * kBlockReadings;
    expectSameColumns(store.columnExtremes(0, kept, kept / 700), searchedColumns(truth.readings, 0, kept, kept / 700),
                      "before the cut", kept / 700);
    expectSameReadings(store.readings(kept - 700, kept), truth.readings, kept - 700, kept);
}

}  // namespace

}  // namespace log_view

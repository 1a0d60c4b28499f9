// The follower's runs over sequences of looks at a log held in memory: what
// a new run is (the log emptied, cut, rewritten, replaced, removed and back)
// and what is not (the same file, no shorter, after a moment it could not be
// opened), step by step, with no timing involved; and a real log read as a
// long one's history is.
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "log_view/log_follower.h"
#include "read_all.h"
#include "test_support/scratch_dir.h"

namespace log_view {

namespace {

const char kPath[] = "log_fac.txt";
const char kEmptied[] = "The log was emptied: a new run.";
const char kReplaced[] = "The log was replaced by another file: a new run.";
const char kRemoved[] = "The log was removed: waiting for it to appear again.";
const char kBack[] = "The log is back: a new run.";
const char kUnreadable[] =
    "log_fac.txt cannot be opened (Permission denied): waiting until it is a log that can be read.";

// `count` readings as the monitor logs them, the first at `first` hundredths.
std::string readings(int count, int first = 2000)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int hundredths = first + i;
        const std::string cents = std::to_string(hundredths % 100);
        text += std::to_string(hundredths / 100) + "." + std::string(2 - cents.size(), '0') + cents + "\n 42\n";
    }
    return text;
}

// The log at the path, as each look finds it.
struct FakeLog {
    bool present = false;
    bool unreadable = false;
    FileIdentity identity;
    std::string text;
    std::uint64_t nextFile = 1;

    bool look(std::uint64_t offset, std::size_t maxBytes, LogLook& look) const
    {
        look.unreadable.clear();
        if (!present) {
            return false;
        }
        if (unreadable) {
            look.unreadable = "cannot be opened (Permission denied)";
            return false;
        }
        look.identity = identity;
        look.size = text.size();
        look.head = text.substr(0, kLogHeadBytes);
        look.bytes = offset < text.size() ? text.substr(offset, maxBytes) : std::string();
        return true;
    }
};

enum class Change {
    Appear,            // a new file with `text`
    AppearUnreadable,  // a new file with `text` that cannot be opened
    Append,            // `text` added to the end
    Rewrite,           // the same file emptied and written with `text`
    Cut,               // the same file cut to its first `keep` bytes
    Replace,           // another file with `text` takes the path
    Remove,            // nothing at the path
    AppearSameFile,    // a new file with `text`, given the number of the one removed
    Unreadable,        // still there, but it cannot be opened
    Readable,          // it can be opened again
    None,              // one more look, nothing changed
};

void apply(FakeLog& log, Change change, const std::string& text, std::size_t keep)
{
    switch (change) {
    case Change::Appear:
    case Change::AppearUnreadable:
    case Change::Replace:
        log = FakeLog{true, change == Change::AppearUnreadable, FileIdentity{1, log.nextFile}, text, log.nextFile + 1};
        break;
    case Change::AppearSameFile:
        log.present = true;
        log.unreadable = false;
        log.text = text;
        break;
    case Change::Append:
        log.text += text;
        break;
    case Change::Rewrite:
        log.text = text;
        break;
    case Change::Cut:
        log.text.resize(keep);
        break;
    case Change::Remove:
        log.present = false;
        break;
    case Change::Unreadable:
        log.unreadable = true;
        break;
    case Change::Readable:
        log.unreadable = false;
        break;
    case Change::None:
        break;
    }
}

struct Step {
    Change change;
    std::string text;
    std::size_t keep;
    // What the follower says after it has looked until nothing was left to read.
    std::uint64_t runs;
    bool following;
    std::uint64_t runReadings;
    std::string notice;
    bool readingSeen;  // this step read a new reading, so the latest reading's time moved
};

struct FollowCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const FollowCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string caseName(const testing::TestParamInfo<FollowCase>& info)
{
    return info.param.name;
}

const FollowCase kFollowCases[] = {
    {"Grows",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Append, readings(3, 3000), 0, 1, true, 5, "", true},
      {Change::None, "", 0, 1, true, 5, "", false}}},
    {"HalfWrittenReadingCountsOnceWhole",
     {{Change::Appear, "20.00\n", 0, 1, true, 0, "", false}, {Change::Append, " 42\n", 0, 1, true, 1, "", true}}},
    {"Emptied",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Rewrite, "", 0, 2, true, 0, kEmptied, false},
      {Change::Append, readings(1), 0, 2, true, 1, kEmptied, true}}},
    {"RewrittenPastWhereItWasRead",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Rewrite, readings(3, 3000), 0, 2, true, 3, kEmptied, true}}},
    {"RewrittenPastWhereItWasReadWithTheSameStart",
     {{Change::Appear, readings(10), 0, 1, true, 10, "", true},
      {Change::Rewrite, readings(7) + readings(5, 3000), 0, 2, true, 5 + 7, kEmptied, true}}},
    {"RewrittenWithTheReadingsItHeldAndMoreIsTheSameRun",
     {{Change::Appear, readings(10), 0, 1, true, 10, "", true},
      {Change::Rewrite, readings(10) + readings(2, 3000), 0, 1, true, 10 + 2, "", true}}},
    {"Cut",
     {{Change::Appear, readings(3), 0, 1, true, 3, "", true}, {Change::Cut, "", 10, 2, true, 1, kEmptied, true}}},
    {"Replaced",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Replace, readings(1, 3000), 0, 2, true, 1, kReplaced, true}}},
    {"RemovedAndBack",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Remove, "", 0, 1, false, 2, kRemoved, false},
      {Change::Appear, readings(1, 3000), 0, 2, true, 1, kBack, true}}},
    {"RemovedAndBackUnderTheSameNumber",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Remove, "", 0, 1, false, 2, kRemoved, false},
      {Change::AppearSameFile, readings(3), 0, 2, true, 3, kBack, true}}},
    {"BrieflyUnreadable",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Unreadable, "", 0, 1, false, 2, kUnreadable, false},
      {Change::Readable, "", 0, 1, true, 2, "", false},
      {Change::Append, readings(1, 3000), 0, 1, true, 3, "", true}}},
    {"BrieflyUnreadableWhileItGrew",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Unreadable, "", 0, 1, false, 2, kUnreadable, false},
      {Change::Append, readings(2, 3000), 0, 1, false, 2, kUnreadable, false},
      {Change::Readable, "", 0, 1, true, 4, "", true}}},
    {"BrieflyUnreadableInALaterRunKeepsWhyThatRunBegan",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Rewrite, readings(1, 3000), 0, 2, true, 1, kEmptied, true},
      {Change::Unreadable, "", 0, 2, false, 1, kUnreadable, false},
      {Change::Readable, "", 0, 2, true, 1, kEmptied, false}}},
    {"UnreadableAndEmptiedMeanwhile",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Unreadable, "", 0, 1, false, 2, kUnreadable, false},
      {Change::Rewrite, "", 0, 1, false, 2, kUnreadable, false},
      {Change::Readable, "", 0, 2, true, 0, kEmptied, false}}},
    {"UnreadableAndCutMeanwhile",
     {{Change::Appear, readings(3), 0, 1, true, 3, "", true},
      {Change::Unreadable, "", 0, 1, false, 3, kUnreadable, false},
      {Change::Cut, "", 20, 1, false, 3, kUnreadable, false},
      {Change::Readable, "", 0, 2, true, 2, kEmptied, true}}},
    {"UnreadableAndReplacedMeanwhile",
     {{Change::Appear, readings(2), 0, 1, true, 2, "", true},
      {Change::Unreadable, "", 0, 1, false, 2, kUnreadable, false},
      {Change::Replace, readings(1, 3000), 0, 2, true, 1, kReplaced, true}}},
    {"UnreadableFromTheStart",
     {{Change::AppearUnreadable, readings(2), 0, 0, false, 0, kUnreadable, false},
      {Change::Readable, "", 0, 1, true, 2, "", true}}},
};

class RunDetection : public testing::TestWithParam<FollowCase> {};

TEST_P(RunDetection, EachLookTellsTheSameRunFromANewOne)
{
    FakeLog log;
    LogFollower follower(kPath, [&log](const std::string&, std::uint64_t offset, std::size_t maxBytes, LogLook& look) {
        return log.look(offset, maxBytes, look);
    });
    constexpr int kMostLooksPerStep = 8;
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        apply(log, step.change, step.text, step.keep);
        const auto readingTimeBefore = follower.status().latestReadingAt;
        int looks = 0;
        while (follower.poll() && ++looks < kMostLooksPerStep) {
        }
        const FollowStatus& status = follower.status();
        EXPECT_EQ(status.runs, step.runs);
        EXPECT_EQ(status.following, step.following);
        EXPECT_EQ(status.runReadings, step.runReadings);
        EXPECT_EQ(follower.readings().size(), step.runReadings);
        EXPECT_EQ(follower.runNotice(), step.notice);
        EXPECT_EQ(status.latestReadingAt != readingTimeBefore, step.readingSeen);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, RunDetection, testing::ValuesIn(kFollowCases), caseName);

}  // namespace

// A log already there, read on threads as a long one is (the sizes made
// small), whose only line has no line end yet: the history holds no whole
// line and ends at once, and the follower waits for the rest in looks, as it
// does for a short log, instead of reading it as a history again and again.
TEST(HistoryLooks, ALogWithNoWholeLineYetIsWaitedOnAfterItsHistory)
{
    ScratchDir folder;
    const std::string path = folder.file("log_fac.txt");
    writeWholeFile(path, "20.00");
    LogFollower follower(path, lookAtLog, HistorySizes{1, 16});
    readAll(follower);
    EXPECT_FALSE(follower.poll()) << "a look at a log that did not change found more to read";
    EXPECT_TRUE(follower.history().done);

    std::ofstream(path, std::ios::app | std::ios::binary) << "\n 42\n21.00\n 43\n";
    readAll(follower);
    EXPECT_EQ(follower.readings().size(), 2U);
    EXPECT_EQ(follower.runProblems(), 0U);
}

// The looks of `writes`, each written to the log before the follower reads
// all there is; the readings and problems it saw.
struct Seen {
    std::size_t readings;
    std::uint64_t problems;
    std::string lastProblem;  // "7: not a reading line: ..."
};

Seen followWrites(const std::string& path, const std::vector<std::string>& writes, HistorySizes sizes)
{
    writeWholeFile(path, "");
    LogFollower follower(path, lookAtLog, sizes);
    for (const std::string& bytes : writes) {
        std::ofstream(path, std::ios::app | std::ios::binary) << bytes;
        readAll(follower);
    }
    const auto& last = follower.lastProblem();
    return {follower.readings().size(), follower.runProblems(),
            last ? std::to_string(last->lineNumber) + ": " + last->message : ""};
}

// A history with a piece that holds no line but a hole's NUL bytes, or
// nothing at all (the piece before read up to the last line end), or that
// begins with a value line: the lines are read as the lines of the log they
// are, a value line after a bad line as much a problem, in the same words,
// as it is in the same looks without a history.
TEST(HistoryLooks, APieceReadsItsLinesAsTheLogsWhereverItBegins)
{
    const std::string noise(7, '\xff');
    const std::string nuls(23, '\0');
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        std::size_t readings;
        std::uint64_t problems;
    };
    const Case cases[] = {
        {"an empty last piece",
         {"20.00\n 10\n" + noise + noise + ".0-\n ", "10\n" + noise + "21.00\n22.00\n 30\n"},
         2,
         3},
        {"a piece of a hole alone",
         {" 42\n20.00" + std::string(100, '\x90') + "\n" + nuls + "\n 11\n\n21.00\n 20\n"},
         1,
         3},
        {"a piece that begins with a value out of range", {"1" + std::string(170, '\0') + ".09\n300\n"}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir folder;
        const Seen looks = followWrites(folder.file("looks.txt"), c.writes, {});
        const Seen history = followWrites(folder.file("history.txt"), c.writes, HistorySizes{1, 16});
        EXPECT_EQ(looks.readings, c.readings);
        EXPECT_EQ(looks.problems, c.problems);
        EXPECT_EQ(history.readings, looks.readings);
        EXPECT_EQ(history.problems, looks.problems);
        EXPECT_EQ(history.lastProblem, looks.lastProblem);
    }
}

// A line longer than any reading line counts as one problem once its line
// end has come, and none while it is the log's last line, still being
// written: the rest of it may be anything.
TEST(LineProblems, ALineTooLongIsAProblemOnceItsLineEndComes)
{
    const std::string tooLong(300, 'x');
    for (const HistorySizes sizes : {HistorySizes{}, HistorySizes{1, 16}}) {
        SCOPED_TRACE(sizes.fromBytes == 1 ? "read as a history" : "read in looks");
        ScratchDir folder;
        const std::string path = folder.file("log_fac.txt");
        writeWholeFile(path, "20.00\n 10\n" + tooLong);
        LogFollower follower(path, lookAtLog, sizes);
        readAll(follower);
        EXPECT_EQ(follower.runProblems(), 0U);
        std::ofstream(path, std::ios::app | std::ios::binary) << tooLong << "\n21.00\n 11\n";
        readAll(follower);
        EXPECT_EQ(follower.runProblems(), 1U);
        EXPECT_EQ(follower.readings().size(), 2U);
    }
}

}  // namespace log_view

// Lines cut out of a stream that comes in pieces of any size: the same lines
// whatever the pieces, a long line kept only up to the bound, and what is
// left after the last line end.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"

namespace log_reading {
namespace {

// Small enough that the cases can be written out by hand: "12345678" just fits, and "123456789" is
// one byte over.
constexpr std::size_t kBound = 8;

// A line of NUL bytes alone, as `Seen` shows it.
const char kHole[] = "<hole>";

// Everything one stream gives: the lines that ended, in order, then the splitter's state after the
// last piece.
struct Seen {
    std::vector<std::string> lines;  // a line too long is shown as its kept start, then "+"
    std::string tail;
    bool tailTooLong = false;
    // Last and zero by default, so a case without NUL bytes can leave it out of its braces.
    std::uint64_t nulBytes = 0;  // left out of the lines

    bool operator==(const Seen& other) const
    {
        // All four fields count, so a case also fails when the lines are right but the tail or the
        // NUL count is not.
        return lines == other.lines && tail == other.tail && tailTooLong == other.tailTooLong &&
               nulBytes == other.nulBytes;
    }
};

// Lets GoogleTest print a readable `Seen` when a comparison fails; the brackets make spaces and
// empty lines visible.
std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    for (const std::string& line : seen.lines) {
        out << '[' << line << "] ";
    }
    return out << "tail [" << seen.tail << ']' << (seen.tailTooLong ? " too long" : "") << ", " << seen.nulBytes
               << " NUL bytes left out";
}

// The stream fed in pieces of `pieceSize` bytes.
Seen split(const std::string& stream, std::size_t pieceSize)
{
    LineSplitter splitter(kBound);
    Seen seen;
    // `substr` stops at the end of the stream, so the last piece may be shorter. `pieceSize` must
    // not be 0, or `at` would never advance.
    for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
        splitter.feed(std::string_view(stream).substr(at, pieceSize), [&seen](const SplitLine& line) {
            // A line of NUL bytes alone becomes the marker, so it cannot be mistaken for an empty
            // line: "\n" gives "", two NUL bytes and "\n" give "<hole>". The text is copied into a
            // string that outlives the callback.
            seen.lines.push_back(line.onlyNulBytes ? kHole : std::string(line.text) + (line.tooLong ? "+" : ""));
        });
    }
    // Read only after the last piece, since a line without its end is never handed to the
    // callback.
    seen.tail = std::string(splitter.tail().text);
    seen.tailTooLong = splitter.tailTooLong();
    seen.nulBytes = splitter.nulBytes();
    // Checked for every case and piece size. NUL bytes alone after the last line end make no tail:
    // "23.50\n" and five of them leave the text empty and `hasTail` false.
    EXPECT_EQ(splitter.hasTail(), !seen.tail.empty());
    return seen;
}

// Built by count, because a literal turned into a string through a plain pointer would end at its
// first NUL byte.
std::string nuls(std::size_t count)
{
    return std::string(count, '\0');
}

struct Case {
    const char* name;
    std::string stream;
    // One result for all piece sizes; nothing in it may depend on where the stream was cut.
    Seen expected;
};

TEST(LineSplitter, GivesTheSameLinesWhateverPiecesTheStreamComesIn)
{
    // NUL bytes at a line's ends, or next to its closing carriage return, are left out and
    // counted; those amid the text belong to it and count towards the bound. "23.4", seven NUL
    // bytes and "5" make 12 bytes, so the first 8 are kept, the line is too long and no NUL byte
    // is reported as left out.
    const Case cases[] = {
        {"lines", "23.50\n 42\n", {{"23.50", " 42"}, "", false}},
        {"carriage returns kept", "23.50\r\n 42\r\n", {{"23.50\r", " 42\r"}, "", false}},
        {"empty lines", "\n\n 42\n", {{"", "", " 42"}, "", false}},
        {"a cut last line", "23.50\n 42\n23.4", {{"23.50", " 42"}, "23.4", false}},
        {"cut after a carriage return", "23.50\r", {{}, "23.50\r", false}},
        {"a line as long as the bound", "12345678\n", {{"12345678"}, "", false}},
        {"a line one longer", "123456789\n 42\n", {{"12345678+", " 42"}, "", false}},
        {"a much longer one", std::string(1000, 'x') + "\n\n", {{"xxxxxxxx+", ""}, "", false}},
        {"a long last line without its end", "7\n" + std::string(1000, 'x'), {{"7"}, "xxxxxxxx", true}},
        {"a last line one longer than the bound", "123456789", {{}, "12345678", true}},
        {"nothing", "", {{}, "", false}},
        {"NUL bytes after the last line", "23.50\n" + nuls(5), {{"23.50"}, "", false, 5}},
        {"NUL bytes before a line", nuls(3) + "23.50\n 42\n", {{"23.50", " 42"}, "", false, 3}},
        {"NUL bytes after a line's text", "23.50" + nuls(2) + "\n", {{"23.50"}, "", false, 2}},
        {"NUL bytes amid a line are part of it", "2" + nuls(2) + "3\n", {{"2" + nuls(2) + "3"}, "", false, 0}},
        {"a line of NUL bytes alone", nuls(2) + "\n 42\n", {{kHole, " 42"}, "", false, 2}},
        {"NUL bytes at a line's ends do not make it long",
         nuls(20) + "12345678" + nuls(20) + "\n",
         {{"12345678"}, "", false, 40}},
        {"a cut line, then NUL bytes", "7\n23.4" + nuls(20), {{"7"}, "23.4", false, 20}},
        {"a cut line, NUL bytes, more", "23.4" + nuls(7) + "5", {{}, "23.4" + nuls(4), true, 0}},
        {"NUL bytes before a carriage return", " 42" + nuls(2) + "\r\n", {{" 42\r"}, "", false, 2}},
        {"NUL bytes after a carriage return", " 42\r" + nuls(2) + "\n", {{" 42\r"}, "", false, 2}},
        {"NUL bytes on both sides of it", nuls(1) + " 42" + nuls(3) + "\r" + nuls(4) + "\n", {{" 42\r"}, "", false, 8}},
        {"a Windows line of NUL bytes alone", nuls(2) + "\r\n 42\r\n", {{kHole, " 42\r"}, "", false, 2}},
        {"a carriage return, then NUL bytes alone", "\r" + nuls(2) + "\n", {{kHole}, "", false, 2}},
        {"an empty Windows line is no hole", "\r\n", {{"\r"}, "", false, 0}},
        {"a carriage return amid NUL bytes is part of the line",
         "2" + nuls(1) + "\r3\n4\r" + nuls(1) + "5\n",
         {{"2" + nuls(1) + "\r3", "4\r" + nuls(1) + "5"}, "", false, 0}},
        {"NUL bytes after a first carriage return are before the last one",
         "4\r" + nuls(1) + "\r\n",
         {{"4\r\r"}, "", false, 1}},
        {"a line too long, NUL bytes, a carriage return",
         "123456789" + nuls(2) + "\r" + nuls(2) + "\n",
         {{"12345678+"}, "", false, 2}},
        {"a cut line, NUL bytes, its carriage return", " 42" + nuls(2) + "\r", {{}, " 42\r", false, 2}},
    };
    for (const Case& c : cases) {
        // Size 1 cuts between all bytes, 7, 8 and 9 lie around the bound, and one more than the
        // stream's length feeds it whole in a single call.
        for (std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{8},
                                      std::size_t{9}, c.stream.size() + 1}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(pieceSize));
            EXPECT_EQ(split(c.stream, pieceSize), c.expected);
        }
    }
}

TEST(LineSplitter, SaysALineIsTooLongAsSoonAsItIs)
{
    LineSplitter splitter(kBound);
    // None of the feeds given this callback holds a line end, so any call to it is a failure.
    auto noLine = [](const SplitLine&) { ADD_FAILURE() << "no line has ended"; };
    splitter.feed("12345678", noLine);
    EXPECT_FALSE(splitter.tailTooLong());
    // The ninth byte is not kept, but it must set the flag at once, without waiting for a line
    // end.
    splitter.feed("9", noLine);
    EXPECT_TRUE(splitter.tailTooLong());
    EXPECT_EQ(splitter.tail().text, "12345678");
    EXPECT_TRUE(splitter.tail().tooLong);

    // After a reset the next line starts from nothing: if the kept bytes stayed, the "1" below
    // would come out joined to "12345678".
    splitter.reset();
    EXPECT_FALSE(splitter.hasTail());
    std::vector<std::string> lines;
    splitter.feed("1\n", [&lines](const SplitLine& line) { lines.emplace_back(line.text); });
    EXPECT_EQ(lines, std::vector<std::string>{"1"});
}

// A run of NUL bytes so long that no crash left it (/dev/zero, a disk image)
// is a line too long after all, refused as soon as it is that long.
TEST(LineSplitter, TakesAnEndlessRunOfNulBytesForALineTooLong)
{
    LineSplitter splitter(kBound);
    // Blocks of 1 MiB reach the limit in few calls; the run goes on across them, since no line end
    // comes between.
    const std::string block(std::size_t{1} << 20, '\0');
    std::uint64_t fed = 0;
    auto noLine = [](const SplitLine&) { ADD_FAILURE() << "no line has ended"; };
    // The cap at twice the limit ends the loop, and fails the test, if the splitter never refuses
    // the run.
    while (!splitter.tailTooLong() && fed <= 2 * kLongestNulRun) {
        splitter.feed(block, noLine);
        fed += block.size();
    }
    EXPECT_TRUE(splitter.tailTooLong());
    // A run of exactly `kLongestNulRun` is still accepted and the next block tips it over. The sum
    // holds only while the limit is a whole multiple of the block size.
    EXPECT_EQ(fed, kLongestNulRun + block.size());
    // Once refused, the run is the line's own text, cut to the bound like any other.
    EXPECT_EQ(splitter.tail().text, nuls(kBound));
}

}  // namespace
}  // namespace log_reading

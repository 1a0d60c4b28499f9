// Lines cut out of a stream that comes in pieces of any size: the same lines
// whatever the pieces, a long line kept only up to the bound, and what is
// left after the last line end.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "log_reading/line_splitter.h"

namespace log_reading {
namespace {

constexpr std::size_t kBound = 8;

struct Seen {
    std::vector<std::string> lines;  // a line too long is shown as its kept start, then "+"
    std::string tail;
    bool tailTooLong = false;

    bool operator==(const Seen& other) const
    {
        return lines == other.lines && tail == other.tail && tailTooLong == other.tailTooLong;
    }
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    for (const std::string& line : seen.lines) {
        out << '[' << line << "] ";
    }
    return out << "tail [" << seen.tail << ']' << (seen.tailTooLong ? " too long" : "");
}

// The stream fed in pieces of `pieceSize` bytes.
Seen split(const std::string& stream, std::size_t pieceSize)
{
    LineSplitter splitter(kBound);
    Seen seen;
    for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
        splitter.feed(std::string_view(stream).substr(at, pieceSize), [&seen](const SplitLine& line) {
            seen.lines.push_back(std::string(line.text) + (line.tooLong ? "+" : ""));
        });
    }
    seen.tail = std::string(splitter.tail().text);
    seen.tailTooLong = splitter.tailTooLong();
    EXPECT_EQ(splitter.hasTail(), !seen.tail.empty());
    return seen;
}

struct Case {
    const char* name;
    std::string stream;
    Seen expected;
};

TEST(LineSplitter, GivesTheSameLinesWhateverPiecesTheStreamComesIn)
{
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
    };
    for (const Case& c : cases) {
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
    auto noLine = [](const SplitLine&) { ADD_FAILURE() << "no line has ended"; };
    splitter.feed("12345678", noLine);
    EXPECT_FALSE(splitter.tailTooLong());
    splitter.feed("9", noLine);
    EXPECT_TRUE(splitter.tailTooLong());
    EXPECT_EQ(splitter.tail().text, "12345678");
    EXPECT_TRUE(splitter.tail().tooLong);

    splitter.reset();
    EXPECT_FALSE(splitter.hasTail());
    std::vector<std::string> lines;
    splitter.feed("1\n", [&lines](const SplitLine& line) { lines.emplace_back(line.text); });
    EXPECT_EQ(lines, std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace log_reading

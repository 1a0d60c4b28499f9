#include "quoted_line.h"

namespace log_reading {

namespace {

// A line quoted in a message is cut after this many characters, so a binary
// file given by mistake does not flood the terminal.
constexpr std::size_t kMaxQuotedCharacters = 60;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7e;
constexpr int kBitsPerHexDigit = 4;
constexpr unsigned char kHexDigitMask = 0xf;

std::string escapedCharacter(unsigned char c)
{
    if (c == '"' || c == '\\') {
        return std::string{'\\', static_cast<char>(c)};
    }
    if (c >= kFirstPrintable && c <= kLastPrintable) {
        return std::string(1, static_cast<char>(c));
    }
    static const char kHexDigits[] = "0123456789abcdef";
    return std::string{'\\', 'x', kHexDigits[c >> kBitsPerHexDigit], kHexDigits[c & kHexDigitMask]};
}

}  // namespace

std::string quotedLine(std::string_view line)
{
    std::string text = "\"";
    for (std::size_t i = 0; i < line.size() && i < kMaxQuotedCharacters; ++i) {
        text += escapedCharacter(static_cast<unsigned char>(line[i]));
    }
    text += line.size() > kMaxQuotedCharacters ? "\"..." : "\"";
    return text;
}

}  // namespace log_reading

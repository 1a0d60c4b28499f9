/*
 * Turns text that may not be valid UTF-8 into text that can stand in XML content or a quoted
 * attribute value. forEachUtf8Piece cuts the input into pieces and hands each to one of three
 * callbacks, which append to the same string: ASCII is escaped or replaced, a whole multi-byte
 * character is copied, and a byte that is no UTF-8 becomes '?'.
 */
#include "text_escape/xml_text.h"

#include "text_escape/utf8.h"

namespace text_escape {

namespace {

constexpr char kReplacement = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
// What XML's Char production leaves out above ASCII, beside what is no UTF-8.
constexpr char32_t kFirstForbiddenNonCharacter = 0xfffe;
constexpr char32_t kLastForbiddenNonCharacter = 0xffff;

void appendAscii(char c, std::string& out)
{
    switch (c) {
    case '&':
        out += "&amp;";
        break;
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '"':
        out += "&quot;";
        break;
    case '\'':
        out += "&apos;";
        break;
    default: {
        const auto byte = static_cast<unsigned char>(c);
        // Tab, line feed and carriage return lie below 0x20, so they become '?' too.
        out += byte < kFirstPrintable || byte == kDelete ? kReplacement : c;
    }
    }
}

}  // namespace

std::string xmlText(std::string_view text)
{
    std::string out;
    forEachUtf8Piece(
        text, [&out](char c) { appendAscii(c, out); },
        [&out](std::string_view bytes, char32_t codePoint) {
            if (codePoint >= kFirstForbiddenNonCharacter && codePoint <= kLastForbiddenNonCharacter) {
                out.append(bytes.size(), kReplacement);
            } else {
                out.append(bytes);
            }
        },
        [&out](unsigned char) { out += kReplacement; });
    return out;
}

}  // namespace text_escape

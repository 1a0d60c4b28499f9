/*
 * Appends a quoted JSON string to the caller's buffer in one pass. `forEachUtf8Piece()` hands over
 * ASCII bytes, whole characters and stray bytes separately; control characters and stray bytes
 * share one escape.
 */
#include "text_escape/json_string.h"

#include "text_escape/utf8.h"

namespace text_escape {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr int kBitsPerHexDigit = 4;
constexpr unsigned char kHexDigitMask = 0xf;

// \u00XX, the one escape JSON has for any character below U+0100.
void appendLatin1Escape(std::string& out, unsigned char byte)
{
    static const char kHexDigits[] = "0123456789abcdef";
    out += "\\u00";
    out += kHexDigits[byte >> kBitsPerHexDigit];
    out += kHexDigits[byte & kHexDigitMask];
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    forEachUtf8Piece(
        text,
        [&out](char c) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (static_cast<unsigned char>(c) < kFirstPrintable) {
                appendLatin1Escape(out, static_cast<unsigned char>(c));
            } else {
                out += c;
            }
        },
        [&out](std::string_view bytes, char32_t) { out.append(bytes); },
        [&out](unsigned char byte) { appendLatin1Escape(out, byte); });
    out += '"';
}

}  // namespace text_escape

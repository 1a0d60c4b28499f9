/*
 * Appends text to a string as a quoted JSON string, in printable ASCII only.
 */
#include "text_format.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7e;
constexpr int kBitsPerHexDigit = 4;
constexpr unsigned char kHexDigitMask = 0xf;

}  // namespace

void appendJsonString(std::string& out, std::string_view text)
{
    static const char kHexDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= kFirstPrintable && byte <= kLastPrintable) {
            out += c;
        } else {
            out += "\\u00";
            out += kHexDigits[byte >> kBitsPerHexDigit];
            out += kHexDigits[byte & kHexDigitMask];
        }
    }
    out += '"';
}

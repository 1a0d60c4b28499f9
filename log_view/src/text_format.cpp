#include "text_format.h"

#include <charconv>

namespace {

constexpr std::int64_t kHundredthsPerDegree = 100;
constexpr std::int64_t kTenHundredths = 10;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7e;
constexpr int kBitsPerHexDigit = 4;
constexpr unsigned char kHexDigitMask = 0xf;

void appendNumber(std::string& out, std::int64_t number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

}  // namespace

void appendHundredths(std::string& out, std::int64_t hundredths)
{
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    appendNumber(out, hundredths / kHundredthsPerDegree);
    const std::int64_t decimals = hundredths % kHundredthsPerDegree;
    out += '.';
    out += static_cast<char>('0' + decimals / kTenHundredths);
    out += static_cast<char>('0' + decimals % kTenHundredths);
}

std::string formatHundredths(std::int64_t hundredths)
{
    std::string text;
    appendHundredths(text, hundredths);
    return text;
}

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

#include "log_plot/xml_text.h"

namespace log_plot {

namespace {

constexpr char kReplacement = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr unsigned char kFirstNonAscii = 0x80;
constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationBits = 0x80;
constexpr unsigned char kContinuationPayload = 0x3f;
constexpr unsigned kBitsPerContinuation = 6;

// The bytes that can start a multi-byte UTF-8 sequence, how long it is, the
// bits of the lead byte it keeps, and the least code point it may spell: a
// smaller one is an overlong form, which is not UTF-8 at all.
struct LeadBytes {
    unsigned char first;
    unsigned char last;
    std::size_t sequenceLength;
    unsigned char payloadMask;
    char32_t leastCodePoint;
};
constexpr LeadBytes kLeadBytes[] = {
    {0xc2, 0xdf, 2, 0x1f, 0x80},
    {0xe0, 0xef, 3, 0x0f, 0x800},
    {0xf0, 0xf4, 4, 0x07, 0x10000},
};

// Beside overlong forms, what XML's Char production leaves out above ASCII:
// the UTF-16 surrogates, U+FFFE and U+FFFF, and anything past U+10FFFF.
constexpr char32_t kFirstSurrogate = 0xd800;
constexpr char32_t kLastSurrogate = 0xdfff;
constexpr char32_t kFirstForbiddenNonCharacter = 0xfffe;
constexpr char32_t kLastForbiddenNonCharacter = 0xffff;
constexpr char32_t kLastCodePoint = 0x10ffff;

bool isXmlCharacter(char32_t codePoint)
{
    return codePoint <= kLastCodePoint && (codePoint < kFirstSurrogate || codePoint > kLastSurrogate) &&
           (codePoint < kFirstForbiddenNonCharacter || codePoint > kLastForbiddenNonCharacter);
}

// The length of the UTF-8 sequence at `start` (its lead byte not ASCII) when
// it is well-formed and spells a character XML allows; 0 otherwise.
std::size_t xmlSequenceLength(std::string_view text, std::size_t start)
{
    const auto lead = static_cast<unsigned char>(text[start]);
    for (const LeadBytes& range : kLeadBytes) {
        if (lead < range.first || lead > range.last) {
            continue;
        }
        if (start + range.sequenceLength > text.size()) {
            return 0;
        }
        char32_t codePoint = lead & range.payloadMask;
        for (std::size_t i = start + 1; i < start + range.sequenceLength; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if ((byte & kContinuationMask) != kContinuationBits) {
                return 0;
            }
            codePoint = (codePoint << kBitsPerContinuation) | (byte & kContinuationPayload);
        }
        return codePoint >= range.leastCodePoint && isXmlCharacter(codePoint) ? range.sequenceLength : 0;
    }
    return 0;
}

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
        out += byte < kFirstPrintable || byte == kDelete ? kReplacement : c;
    }
    }
}

}  // namespace

std::string xmlText(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < kFirstNonAscii) {
            appendAscii(text[i], out);
            ++i;
        } else if (const std::size_t length = xmlSequenceLength(text, i); length != 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

}  // namespace log_plot

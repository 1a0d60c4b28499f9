#include "text_escape/utf8.h"

namespace text_escape {

namespace {

constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationBits = 0x80;
constexpr unsigned char kContinuationPayload = 0x3f;
constexpr unsigned kBitsPerContinuation = 6;
constexpr char32_t kFirstSurrogate = 0xd800;
constexpr char32_t kLastSurrogate = 0xdfff;
constexpr char32_t kLastCodePoint = 0x10ffff;

// The bytes that can start a multi-byte sequence, how long it is, the bits
// of the lead byte it keeps, and the least code point it may spell: a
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

bool isScalarValue(char32_t codePoint)
{
    return codePoint <= kLastCodePoint && (codePoint < kFirstSurrogate || codePoint > kLastSurrogate);
}

std::optional<Utf8Character> decode(std::string_view text, std::size_t start, const LeadBytes& range)
{
    if (start + range.sequenceLength > text.size()) {
        return std::nullopt;
    }
    char32_t codePoint = static_cast<unsigned char>(text[start]) & range.payloadMask;
    for (std::size_t i = start + 1; i < start + range.sequenceLength; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & kContinuationMask) != kContinuationBits) {
            return std::nullopt;
        }
        codePoint = (codePoint << kBitsPerContinuation) | (byte & kContinuationPayload);
    }
    if (codePoint < range.leastCodePoint || !isScalarValue(codePoint)) {
        return std::nullopt;
    }
    return Utf8Character{codePoint, range.sequenceLength};
}

}  // namespace

std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t start)
{
    const auto lead = static_cast<unsigned char>(text[start]);
    for (const LeadBytes& range : kLeadBytes) {
        if (lead >= range.first && lead <= range.last) {
            return decode(text, start, range);
        }
    }
    return std::nullopt;
}

}  // namespace text_escape

#include "xml_text.h"

namespace log_plot {

namespace {

constexpr char kReplacement = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationBits = 0x80;

// The bytes that can start a UTF-8 sequence, and how long the sequence is.
// Overlong forms are let through: they matter to validators, not to the chart.
struct LeadBytes {
    unsigned char first;
    unsigned char last;
    std::size_t sequenceLength;
};
constexpr LeadBytes kLeadBytes[] = {
    {0x00, 0x7f, 1},
    {0xc2, 0xdf, 2},
    {0xe0, 0xef, 3},
    {0xf0, 0xf4, 4},
};

// 0 when `lead` cannot start a sequence.
std::size_t sequenceLength(unsigned char lead)
{
    for (const LeadBytes& range : kLeadBytes) {
        if (lead >= range.first && lead <= range.last) {
            return range.sequenceLength;
        }
    }
    return 0;
}

bool continuesSequence(std::string_view text, std::size_t start, std::size_t length)
{
    if (length == 0 || start + length > text.size()) {
        return false;
    }
    for (std::size_t i = start + 1; i < start + length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & kContinuationMask) != kContinuationBits) {
            return false;
        }
    }
    return true;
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
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        if (length == 1) {
            appendAscii(text[i], out);
            ++i;
        } else if (continuesSequence(text, i, length)) {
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

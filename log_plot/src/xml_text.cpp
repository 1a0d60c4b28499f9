#include "xml_text.h"

namespace log_plot {

namespace {

constexpr char kReplacement = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationBits = 0x80;

// How many bytes the UTF-8 sequence starting with `lead` has, 0 if `lead`
// cannot start one. Overlong forms are let through: they only matter to
// validators, not to the chart.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

bool continues_sequence(std::string_view text, std::size_t start, std::size_t length) {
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

void append_ascii(char c, std::string& out) {
    switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            out += byte < kFirstPrintable || byte == kDelete ? kReplacement : c;
        }
    }
}

}  // namespace

std::string xml_text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequence_length(static_cast<unsigned char>(text[i]));
        if (length == 1) {
            append_ascii(text[i], out);
            ++i;
        } else if (continues_sequence(text, i, length)) {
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

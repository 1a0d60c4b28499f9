// A log's name (any bytes: UTF-8, a Windows code page, binary) as the tools
// put it into their answers: read as UTF-8 alike by both escapers, every
// well-formed character kept as itself and every other byte told apart;
// log-view's JSON string always valid JSON that decodes to those
// characters, log-plot's XML text always well-formed, one character in it
// for each character or stray byte of the name.
//
// Input: the name's bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "text_escape/json_string.h"
#include "text_escape/utf8.h"
#include "text_escape/xml_text.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
// Code points end at U+10FFFF, so the top bit is free: or-ing it in keeps the byte readable below
// it and masking it off gives the byte back. A stray 0xE9 becomes 0x800000E9 and cannot be taken
// for U+00E9.
constexpr char32_t kStrayMark = 0x80000000;  // above any code point: a byte that is no UTF-8

// Both ends are inclusive, so a single permitted byte is written with low equal to high, as in
// {0xE0, 0xE0}.
struct Range {
    unsigned char low;
    unsigned char high;
};

// The well-formed UTF-8 sequences, as the Unicode standard tabulates them
// (its table 3-7): the first byte, then the range each further byte is in.
struct SequenceForm {
    // The size of `rest` plus one is the length of the whole sequence; sequenceAt relies on that.
    Range first;
    std::vector<Range> rest;
};

// Built once, on the first call. The first-byte ranges do not overlap, so at most one form fits a
// given lead byte. ASCII, 0x80 to 0xC1 and 0xF5 upwards fit none.
const std::vector<SequenceForm>& wellFormedSequences()
{
    static const std::vector<SequenceForm> kForms = {
        {{0xC2, 0xDF}, {{0x80, 0xBF}}},
        {{0xE0, 0xE0}, {{0xA0, 0xBF}, {0x80, 0xBF}}},
        {{0xE1, 0xEC}, {{0x80, 0xBF}, {0x80, 0xBF}}},
        {{0xED, 0xED}, {{0x80, 0x9F}, {0x80, 0xBF}}},
        {{0xEE, 0xEF}, {{0x80, 0xBF}, {0x80, 0xBF}}},
        {{0xF0, 0xF0}, {{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
        {{0xF1, 0xF3}, {{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
        {{0xF4, 0xF4}, {{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
    };
    return kForms;
}

bool within(unsigned char byte, Range range)
{
    return byte >= range.low && byte <= range.high;
}

// The length of the well-formed sequence at `at`, or 0.
std::size_t sequenceAt(std::string_view text, std::size_t at)
{
    const auto first = static_cast<unsigned char>(text[at]);
    for (const SequenceForm& form : wellFormedSequences()) {
        // The last byte needed is at `at + rest.size()` and has to lie inside the text. A
        // three-byte form at 5 needs index 7, so a text of 7 bytes is too short and the sequence
        // counts as cut off.
        if (!within(first, form.first) || at + form.rest.size() >= text.size()) {
            continue;
        }
        bool whole = true;
        for (std::size_t i = 0; i < form.rest.size() && whole; ++i) {
            whole = within(static_cast<unsigned char>(text[at + 1 + i]), form.rest[i]);
        }
        if (whole) {
            return form.rest.size() + 1;
        }
    }
    // ASCII ends here too, having no form in the table, which is why callers test for a byte below
    // kFirstNonAscii before they ask.
    return 0;
}

// Takes one whole sequence of two to four bytes and does not check it. For E2 82 AC the lead gives
// 2, then 2 << 6 | 0x02 is 0x82, and 0x82 << 6 | 0x2C is 0x20AC.
char32_t codePointOf(std::string_view bytes)
{
    constexpr int kBitsPerContinuation = 6;
    constexpr unsigned kContinuationBits = 0x3F;
    // Indexed by the sequence's length: the payload bits of its lead byte. The entries for 0 and 1
    // are fillers, so a single byte would come out as 0.
    const unsigned leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(bytes[0]) & leadBits[bytes.size()];
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        point = point << kBitsPerContinuation | (static_cast<unsigned char>(bytes[i]) & kContinuationBits);
    }
    return point;
}

// The name's characters, each stray byte marked as such.
std::vector<char32_t> charactersOf(std::string_view text)
{
    std::vector<char32_t> characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = byte < text_escape::kFirstNonAscii ? 1 : sequenceAt(text, at);
        if (length == 0) {
            // Only this one byte is consumed, and reading resumes at the next. E2 82 41 therefore
            // gives two stray bytes and then 'A', instead of losing the 'A' with the broken
            // sequence.
            characters.push_back(kStrayMark | byte);
            ++at;
        } else {
            characters.push_back(length == 1 ? byte : codePointOf(text.substr(at, length)));
            at += length;
        }
    }
    return characters;
}

// Records the escapers' shared reader in the same form as charactersOf, so that the two lists can
// be compared. The bytes handed to the three callbacks are also joined up again, which shows a
// byte skipped, repeated or moved.
std::vector<char32_t> piecesAsTheEscapersRead(std::string_view text)
{
    std::vector<char32_t> pieces;
    std::string joined;
    text_escape::forEachUtf8Piece(
        text,
        [&](char c) {
            pieces.push_back(static_cast<unsigned char>(c));
            joined += c;
        },
        [&](std::string_view bytes, char32_t codePoint) {
            fuzz::require(codePointOf(bytes) == codePoint, "a character read as another code point");
            pieces.push_back(codePoint);
            joined += bytes;
        },
        [&](unsigned char byte) {
            pieces.push_back(kStrayMark | byte);
            joined += static_cast<char>(byte);
        });
    fuzz::require(joined == text, "the pieces do not make up the name");
    return pieces;
}

// Holds only for 0-9 and a-f, which decodeJsonString has checked beforehand. Digits sort before
// letters, so one comparison tells them apart: 'c' gives 12.
unsigned hexValue(char c)
{
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'a' + 10);
}

// The characters of a JSON string, or nullopt when it is not valid JSON.
std::optional<std::vector<char32_t>> decodeJsonString(const std::string& json)
{
    constexpr std::size_t kHexDigits = 4;
    // The size is tested first because front() and back() need a character, and because a lone
    // quote would otherwise pass as both the opening and the closing one.
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') {
        return std::nullopt;
    }
    const std::string_view inside = std::string_view(json).substr(1, json.size() - 2);
    std::vector<char32_t> characters;
    for (std::size_t at = 0; at < inside.size();) {
        const auto byte = static_cast<unsigned char>(inside[at]);
        if (byte == '"' || byte < kFirstPrintable) {
            return std::nullopt;
        }
        if (byte == '\\') {
            if (at + 1 >= inside.size()) {
                return std::nullopt;
            }
            const char escaped = inside[at + 1];
            if (escaped == '"' || escaped == '\\' || escaped == '/') {
                characters.push_back(static_cast<char32_t>(escaped));
                at += 2;
                continue;
            }
            // The check above leaves at + 2 no greater than the size, where substr gives an empty
            // view and does not throw. Missing digits then show as a short `digits`.
            const std::string_view digits = inside.substr(at + 2, kHexDigits);
            if (escaped != 'u' || digits.size() != kHexDigits ||
                digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
                return std::nullopt;  // log-view writes no other escape
            }
            char32_t point = 0;
            for (const char digit : digits) {
                // A hex digit carries four bits, so the count of digits serves as the shift too:
                // 001f builds up 0, 0, 1, 0x1f.
                point = point << kHexDigits | hexValue(digit);
            }
            characters.push_back(point);
            at += 2 + kHexDigits;
            continue;
        }
        const std::size_t length = byte < text_escape::kFirstNonAscii ? 1 : sequenceAt(inside, at);
        if (length == 0) {
            return std::nullopt;  // JSON is UTF-8
        }
        characters.push_back(length == 1 ? byte : codePointOf(inside.substr(at, length)));
        at += length;
    }
    return characters;
}

// `characters` must be charactersOf the same name. Once the mark is dropped, the stray byte E9 and
// the well-formed pair C3 A9 both expect U+00E9 from the JSON.
void checkJson(const std::vector<char32_t>& characters, std::string_view name)
{
    std::string json;
    text_escape::appendJsonString(json, name);
    const std::optional<std::vector<char32_t>> decoded = decodeJsonString(json);
    fuzz::require(decoded.has_value(), "not a valid JSON string: " + json);
    std::vector<char32_t> expected;
    expected.reserve(characters.size());
    for (const char32_t character : characters) {
        expected.push_back(character & ~kStrayMark);  // a stray byte is the character of its number
    }
    fuzz::require(*decoded == expected, "the JSON string decodes to another name: " + json);
}

// XML's five entities, the only references the text may hold.
std::size_t entityLength(std::string_view text, std::size_t at, char& stands)
{
    // No entity is the start of another, so their order does not matter. One cut off by the end of
    // the text compares unequal, and `stands` is set only on a match.
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [entity, character] : kEntities) {
        if (text.substr(at, std::char_traits<char>::length(entity)) == entity) {
            stands = character;
            return std::char_traits<char>::length(entity);
        }
    }
    return 0;
}

// Works in two passes: the first turns the XML text back into the characters it shows, checking
// its form on the way, and the second walks the name's characters along them.
void checkXml(const std::vector<char32_t>& characters, std::string_view name)
{
    constexpr char32_t kFirstNonCharacter = 0xFFFE;
    const std::string xml = text_escape::xmlText(name);
    std::vector<char32_t> shown;
    for (std::size_t at = 0; at < xml.size();) {
        const auto byte = static_cast<unsigned char>(xml[at]);
        char stands = 0;
        if (byte == '&') {
            const std::size_t length = entityLength(xml, at, stands);
            fuzz::require(length > 0, "a bare & in the XML text: " + xml);
            shown.push_back(static_cast<unsigned char>(stands));
            at += length;
            continue;
        }
        fuzz::require(byte != '<' && byte != '>' && byte != '"' && byte != '\'' && byte >= kFirstPrintable &&
                          byte != kDelete,
                      "markup or a control character in the XML text: " + xml);
        const std::size_t length = byte < text_escape::kFirstNonAscii ? 1 : sequenceAt(xml, at);
        fuzz::require(length > 0, "the XML text is not UTF-8: " + xml);
        const char32_t point = length == 1 ? byte : codePointOf(std::string_view(xml).substr(at, length));
        // Both are well-formed UTF-8 (EF BF BE and EF BF BF), so sequenceAt accepts them, but XML
        // does not allow them as characters.
        fuzz::require(point < kFirstNonCharacter || point > kFirstNonCharacter + 1, "U+FFFE or U+FFFF in the XML text");
        shown.push_back(point);
        at += length;
    }
    // Each character is kept, or each of its bytes replaced by '?'.
    std::size_t at = 0;
    for (const char32_t character : characters) {
        fuzz::require(at < shown.size(), "the XML text is short of the name: " + xml);
        // Tried before the replacement, so a '?' that is in the name itself matches here. A stray
        // byte never does, since nothing in `shown` carries the mark.
        if (shown[at] == character) {
            ++at;
            continue;
        }
        std::size_t bytes = 1;
        if ((character & kStrayMark) == 0 && character >= text_escape::kFirstNonAscii) {
            // The UTF-8 length of the character: U+FFFF takes three bytes and so three '?'. A
            // stray byte or an ASCII character keeps the 1 set above.
            bytes = character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
        }
        for (std::size_t i = 0; i < bytes; ++i, ++at) {
            fuzz::require(at < shown.size() && shown[at] == '?', "a character neither kept nor replaced: " + xml);
        }
    }
    // Reached with the name used up, so anything left in `shown` stands for nothing in it. An
    // empty name must give an empty text.
    fuzz::require(at == shown.size(), "the XML text holds more than the name: " + xml);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name = fuzz::asText(data, size);
    const std::vector<char32_t> characters = charactersOf(name);
    // Compared before the two escapers' output, as both later checks take `characters` for the
    // right reading of the name.
    fuzz::require(piecesAsTheEscapersRead(name) == characters, "the escapers read UTF-8 otherwise than its standard");
    checkJson(characters, name);
    checkXml(characters, name);
    return 0;
}

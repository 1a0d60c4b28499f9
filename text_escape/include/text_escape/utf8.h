// Telling well-formed UTF-8 from stray bytes, for the escapers that put a
// file name or a log line into a chart, a JSON answer or a message: each
// keeps the characters its format allows and spells out the rest its own way.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace text_escape {

constexpr unsigned char kFirstNonAscii = 0x80;

struct Utf8Character {
    char32_t codePoint;
    std::size_t length;  // in bytes, 2 to 4
};

// The character whose UTF-8 starts at `start` (a byte above ASCII), or
// nullopt when the bytes there are not UTF-8: a stray continuation byte, a
// cut sequence, an overlong form, an encoded UTF-16 surrogate, or a code
// point past U+10FFFF. A file name from a Windows code page is like that.
std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t start);

// Walks `text` once: `ascii(char)` for each ASCII byte,
// `character(std::string_view bytes, char32_t codePoint)` for each
// well-formed character above ASCII, and `stray(unsigned char)` for each
// byte that is part of none.
template <typename Ascii, typename Character, typename Stray>
void forEachUtf8Piece(std::string_view text, Ascii ascii, Character character, Stray stray)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < kFirstNonAscii) {
            ascii(text[i]);
            ++i;
        } else if (const std::optional<Utf8Character> found = utf8CharacterAt(text, i)) {
            character(text.substr(i, found->length), found->codePoint);
            i += found->length;
        } else {
            stray(byte);
            ++i;
        }
    }
}

}  // namespace text_escape

// Text put into an XML document (log-plot's chart names its log).
#pragma once

#include <string>
#include <string_view>

namespace text_escape {

// `text` made safe as XML character data or attribute value: markup
// characters escaped, and control characters, bytes that are not UTF-8 (a
// file name from a Windows code page, say; overlong forms and encoded
// surrogates too) and characters XML forbids (U+FFFE, U+FFFF) replaced by
// '?', byte by byte, so the SVG stays well-formed whatever name the log has.
std::string xmlText(std::string_view text);

}  // namespace text_escape

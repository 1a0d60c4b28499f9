// Text put into a JSON answer (log-view's status names its log and quotes
// its notices).
#pragma once

#include <string>
#include <string_view>

namespace text_escape {

// `text` as a JSON string, quotes included, appended to `out`. UTF-8 passes
// through as it is, so a name such as "données/température.txt" reads as
// itself; only what JSON requires is escaped (the quote, the backslash and
// control characters). A byte that is not UTF-8 (a name from a Windows code
// page, say) is sent as the character of that number, \u0080 to \u00ff, as
// ISO 8859-1 reads it: any name of any log makes valid JSON, and two names
// that differ still differ. (A JSON library's writer, such as nlohmann's,
// turns every such byte into U+FFFD or refuses the whole text; log-view's
// answers, millions of numbers in a row, are written straight into one
// string, with no document built first.)
void appendJsonString(std::string& out, std::string_view text);

}  // namespace text_escape

// A name or a notice as a JSON answer spells it: UTF-8 as it is, the quote,
// the backslash and control characters escaped, and each byte that is no
// UTF-8 as the character of its number.

#include <gtest/gtest.h>

#include "text_escape/json_string.h"

namespace text_escape {
namespace {

struct Case {
    const char* name;
    std::string text;
    std::string json;
};

TEST(JsonString, PassesUtf8ThroughAndEscapesOnlyWhatJsonRequires)
{
    const Case cases[] = {
        {"a French path", "données/température.txt", R"("données/température.txt")"},
        {"a Romanian folder", "Măsurători ș ț/log_fac.txt", R"("Măsurători ș ț/log_fac.txt")"},
        {"each width of UTF-8 at its edges",
         "\xc2\x80\xdf\xbf \xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf \xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         "\"\xc2\x80\xdf\xbf \xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf \xf0\x90\x80\x80\xf4\x8f\xbf\xbf\""},
        {"what JSON allows as it is", "<a href='x'>&amp;</a> / \x7f \xe2\x80\xa8",
         "\"<a href='x'>&amp;</a> / \x7f \xe2\x80\xa8\""},
        {"quote and backslash", R"(C:\logs\"x")", R"("C:\\logs\\\"x\"")"},
        {"control characters", std::string("\x00\x01\t\n\r\x1f", 6), R"("\u0000\u0001\u0009\u000a\u000d\u001f")"},
        {"a name from a Windows code page",
         "donn\xe9"
         "es",
         R"("donn\u00e9es")"},
        {"overlong forms", "\xc0\xaf|\xe0\x9f\xbf", R"("\u00c0\u00af|\u00e0\u009f\u00bf")"},
        {"encoded surrogates", "\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
        {"past U+10FFFF", "\xf4\x90\x80\x80|\xf5", R"("\u00f4\u0090\u0080\u0080|\u00f5")"},
        {"cut sequences", "\xc3|\xe2\x82|\xf0\x9f\x98", R"("\u00c3|\u00e2\u0082|\u00f0\u009f\u0098")"},
        {"a stray continuation byte before a whole character", "\x80\xc3\xa9", "\"\\u0080\xc3\xa9\""},
        {"nothing", "", R"("")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "[";
        appendJsonString(out, c.text);
        EXPECT_EQ(out, "[" + c.json);
    }
}

}  // namespace
}  // namespace text_escape

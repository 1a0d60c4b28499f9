// A log's name as the chart shows it: every printable character XML allows kept
// as it is, markup escaped, and each byte of anything else shown as '?'.

#include <gtest/gtest.h>

#include "text_escape/xml_text.h"

namespace text_escape {
namespace {

struct Case {
    const char* name;
    std::string text;
    std::string shown;
};

TEST(XmlText, KeepsWhatXmlAllowsAndReplacesTheRestBytewise)
{
    const Case cases[] = {
        {"markup", "a&b <c> \"d\" 'e'", "a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;"},
        {"each width of UTF-8 at its edges",
         "\xc2\x80\xdf\xbf \xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbd "
         "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         "\xc2\x80\xdf\xbf \xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbd \xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"overlong forms", "\xc0\xaf|\xe0\x9f\xbf|\xf0\x8f\xbf\xbf", "??|???|????"},
        {"encoded surrogates", "\xed\xa0\x80|\xed\xbf\xbf", "???|???"},
        {"past U+10FFFF", "\xf4\x90\x80\x80|\xf5\x80\x80\x80", "????|????"},
        {"U+FFFE and U+FFFF", "\xef\xbf\xbe|\xef\xbf\xbf", "???|???"},
        {"control characters", std::string("\x00\x01\t\n\r\x1f\x7f", 7), "???????"},
        {"cut sequences", "\xc3|\xe2\x82|\xf0\x9f\x98", "?|??|???"},
        {"a stray continuation byte", "a\x80z", "a?z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xmlText(c.text), c.shown);
    }
}

}  // namespace
}  // namespace text_escape

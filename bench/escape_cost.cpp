// bench-escape: what it costs to put a name into log-view's JSON answers and
// log-plot's chart, for names in ASCII, in UTF-8 and in a Windows code page.
// log-view writes its log's name (and any notice, which quotes it) into every
// status and every live update, to every page, some twenty times a second.
#include <chrono>
#include <cstdio>
#include <string>

#include "text_escape/json_string.h"
#include "text_escape/xml_text.h"

namespace {

constexpr int kCalls = 1'000'000;

// Where each result goes, so that the work cannot be left out.
volatile std::size_t written = 0;

struct Name {
    const char* kind;
    std::string text;
};

template <typename Escape>
double nanosecondsPerCall(const std::string& text, Escape escape)
{
    for (int i = 0; i < kCalls / 10; ++i) {  // warm the caches first
        written = escape(text);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        written = escape(text);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kCalls;
}

}  // namespace

int main()
{
    const Name names[] = {
        {"ASCII", "/home/lab/measurements/2024/bench-3/log_fac.txt"},
        {"French UTF-8", "/home/lab/données/température/série 3/log_fac.txt"},
        {"Romanian UTF-8", "/home/lab/Măsurători ș ț/încălzire/log_fac.txt"},
        {"ISO 8859-1 bytes", "/home/lab/donn\xe9"
                             "es/temp\xe9rature/s\xe9rie 3/log_fac.txt"},
    };
    std::printf("%-18s %6s %12s %12s\n", "name", "bytes", "JSON ns", "XML ns");
    for (const Name& name : names) {
        const double json = nanosecondsPerCall(name.text, [](const std::string& text) {
            std::string out;
            text_escape::appendJsonString(out, text);
            return out.size();
        });
        const double xml =
            nanosecondsPerCall(name.text, [](const std::string& text) { return text_escape::xmlText(text).size(); });
        std::printf("%-18s %6zu %12.0f %12.0f\n", name.kind, name.text.size(), json, xml);
    }
    return 0;
}

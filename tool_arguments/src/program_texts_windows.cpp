#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "program_texts.h"

namespace tool_arguments {

namespace {

std::string utf8Of(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return "";
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], size, nullptr, nullptr);
    text.pop_back();  // the terminating NUL
    return text;
}

}  // namespace

// The command line as Windows keeps it, in UTF-16, split as the C runtime
// splits it for argv; argv itself serves only when that fails.
std::vector<std::string> programTexts(int argc, char* argv[])
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    }
    std::vector<std::string> texts;
    for (int i = 1; i < count; ++i) {
        texts.push_back(utf8Of(wide[i]));
    }
    LocalFree(static_cast<HLOCAL>(wide));
    return texts;
}

}  // namespace tool_arguments

/*
 * Decides whether a Host value names this server: the constructor lists the accepted spellings up
 * front, and a check is an exact match against them, ignoring case.
 */
#include "log_view/host_check.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::uint16_t kHttpDefaultPort = 80;
const char* const kLoopbackNames[] = {"localhost", "127.0.0.1", "[::1]"};

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    // Through unsigned char, since std::tolower is undefined for a negative char other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

HostCheck::HostCheck(const std::string& boundAddress, std::uint16_t port)
{
    std::vector<std::string> names(std::begin(kLoopbackNames), std::end(kLoopbackNames));
    names.push_back(lowerCase(boundAddress));
    for (const std::string& name : names) {
        // Port 8080 gives "localhost:8080" alone, so a bare "localhost" is refused there; port 80
        // accepts both.
        allowed_.push_back(name + ":" + std::to_string(port));
        if (port == kHttpDefaultPort) {
            allowed_.push_back(name);  // a browser leaves the default port out
        }
    }
}

bool HostCheck::allows(std::string_view host) const
{
    const std::string lower = lowerCase(host);
    return std::find(allowed_.begin(), allowed_.end(), lower) != allowed_.end();
}

/*
 * Splits a request target into path, query and optional authority, and separately reads a query as
 * named unsigned numbers. Nothing is percent-decoded, so names and digits must appear literally.
 * The number reading is all or nothing: one bad pair rejects the whole query.
 */
#include "log_view/request_target.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace log_view {

namespace {

constexpr std::string_view kHttpScheme = "http://";

bool startsWithHttpScheme(std::string_view target)
{
    return target.size() >= kHttpScheme.size() &&
           std::equal(kHttpScheme.begin(), kHttpScheme.end(), target.begin(), [](char wanted, char given) {
               // The cast matters: tolower is undefined for the negative value a byte above 127
               // may have as a plain char.
               return wanted == std::tolower(static_cast<unsigned char>(given));
           });
}

std::optional<std::uint64_t> digitsNumber(std::string_view text)
{
    std::uint64_t number = 0;
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;  // too large for 64 bits
    }
    return number;
}

}  // namespace

RequestTarget splitTarget(std::string_view target)
{
    std::optional<std::string_view> authority;
    if (startsWithHttpScheme(target)) {
        target.remove_prefix(kHttpScheme.size());
        const std::size_t authorityEnd = std::min(target.find_first_of("/?"), target.size());
        authority = target.substr(0, authorityEnd);
        target.remove_prefix(authorityEnd);
    }
    const std::size_t mark = std::min(target.find('?'), target.size());
    std::string_view path = target.substr(0, mark);
    // Without a '?', mark + 1 lies past the end, where substr would throw; the clamp gives an
    // empty query instead.
    const std::string_view query = target.substr(std::min(mark + 1, target.size()));
    if (authority && path.empty()) {
        path = "/";  // "http://host:port" names the root
    }
    return {path, query, authority};
}

// An empty query gives an empty map, and absent names are no error, so callers check which numbers
// came.
std::optional<std::map<std::string, std::uint64_t>> queryNumbers(std::string_view query,
                                                                 const std::vector<std::string>& names)
{
    std::map<std::string, std::uint64_t> numbers;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        // A trailing '&' is accepted, but "a=1&&b=2" yields an empty pair, refused for having no
        // '='.
        query.remove_prefix(std::min(end + 1, query.size()));
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string name(pair.substr(0, equals));
        const std::optional<std::uint64_t> number = digitsNumber(pair.substr(equals + 1));
        // A repeated name is refused, so neither value silently wins.
        if (std::find(names.begin(), names.end(), name) == names.end() || !number || numbers.count(name) > 0) {
            return std::nullopt;
        }
        numbers[name] = *number;
    }
    return numbers;
}

}  // namespace log_view

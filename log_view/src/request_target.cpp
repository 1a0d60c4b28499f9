/*
 * Splits a request target at its first question mark and reads the query as named unsigned decimal
 * numbers. Parsing is all or nothing: a pair without an equals sign, a name not listed or given
 * twice, or a value that is not plain digits fitting 64 bits rejects the whole query. An empty
 * query gives an empty map.
 */
#include "log_view/request_target.h"

#include <algorithm>
#include <charconv>

RequestTarget splitTarget(std::string_view target)
{
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) {
        return {target, {}};
    }
    return {target.substr(0, mark), target.substr(mark + 1)};
}

namespace {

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

std::optional<std::map<std::string, std::uint64_t>> queryNumbers(std::string_view query,
                                                                 const std::vector<std::string>& names)
{
    std::map<std::string, std::uint64_t> numbers;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        // For "a=1&b=2", end is 3 and four characters go, leaving "b=2". The last pair has no
        // separator to skip, so the removal is capped at the size.
        query.remove_prefix(std::min(end + 1, query.size()));
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string name(pair.substr(0, equals));
        const std::optional<std::uint64_t> number = digitsNumber(pair.substr(equals + 1));
        if (std::find(names.begin(), names.end(), name) == names.end() || !number || numbers.count(name) > 0) {
            return std::nullopt;
        }
        numbers[name] = *number;
    }
    return numbers;
}

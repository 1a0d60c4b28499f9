// A request target split into its path and query, with the query's numbers
// read strictly: digits only, nothing unknown, nothing twice.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace log_view {

struct RequestTarget {
    std::string_view path;
    std::string_view query;  // without the "?"; empty when there is none
    // The host and port of an absolute target ("http://127.0.0.1:8740/"),
    // which counts in place of the Host header; none for a path alone.
    std::optional<std::string_view> authority;
};

// A path ("/api/status?x=1") or an absolute http URL, as a proxy, or a client
// that takes log-view for one, may send.
RequestTarget splitTarget(std::string_view target);

// The numbers `query` gives for `names` ("from=1&to=20"); nullopt when it
// holds any other name, a name twice, or anything but digits as a number.
std::optional<std::map<std::string, std::uint64_t>> queryNumbers(std::string_view query,
                                                                 const std::vector<std::string>& names);

}  // namespace log_view

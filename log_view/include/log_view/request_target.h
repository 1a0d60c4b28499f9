// A request target split into its path and query, with the query's numbers
// read strictly: digits only, nothing unknown, nothing twice.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RequestTarget {
    std::string_view path;
    std::string_view query;  // without the "?"; empty when there is none
};

RequestTarget splitTarget(std::string_view target);

// The numbers `query` gives for `names` ("from=1&to=20"); nullopt when it
// holds any other name, a name twice, or anything but digits as a number.
std::optional<std::map<std::string, std::uint64_t>> queryNumbers(std::string_view query,
                                                                 const std::vector<std::string>& names);

/*
 * Turns a relay trace into a list of calls, in the order they were entered, in one pass over its
 * lines. A Call line appends an entry without a result; the later Ret line with the same thread
 * and return address fills it in. Lines that match neither pattern are skipped, and a call that
 * never returned keeps an empty result.
 */
#include "relay_log.h"

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

namespace {

constexpr std::uint64_t kLow32Bits = 0xFFFFFFFFULL;
constexpr int kHexBase = 16;

// Splits at the commas that are not inside a traced string.
std::vector<std::string> splitArguments(const std::string& text)
{
    std::vector<std::string> args;
    std::string current;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A quote after a backslash does not end the string. With this, 0012f000 "a,b",00000001
        // splits into two arguments, not three.
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) {
            inString = !inString;
        }
        if (c == ',' && !inString) {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!text.empty()) {
        args.push_back(current);
    }
    return args;
}

}  // namespace

std::vector<RelayCall> kernel32Calls(const std::string& relayLog)
{
    static const std::regex kCallLine(R"(^([0-9a-f]+):Call KERNEL32\.(\w+)\((.*)\) ret=([0-9a-f]+)$)");
    static const std::regex kRetLine(R"(^([0-9a-f]+):Ret  KERNEL32\.(\w+)\(\) retval=([0-9a-f]+) ret=([0-9a-f]+)$)");

    std::vector<RelayCall> calls;
    // Per thread and return address, the calls still waiting for their Ret line.
    std::map<std::string, std::vector<std::size_t>> pending;
    std::istringstream lines(relayLog);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, kCallLine)) {
            calls.push_back({match[2], splitArguments(match[3]), std::nullopt});
            // Stores an index because a pointer into `calls` would dangle once the vector grows.
            pending[match[1].str() + "/" + match[4].str()].push_back(calls.size() - 1);
        } else if (std::regex_match(line, match, kRetLine)) {
            auto waiting = pending.find(match[1].str() + "/" + match[4].str());
            if (waiting != pending.end() && !waiting->second.empty()) {
                // The newest waiting call takes the result: if a call re-enters from the same
                // return address, the inner one returns first.
                calls[waiting->second.back()].result = std::stoull(match[3].str(), nullptr, kHexBase);
                waiting->second.pop_back();
            }
        }
    }
    return calls;
}

std::uint64_t argumentValue(const std::string& arg, bool width32)
{
    // Parsing stops at the first character that is not hex, so a traced string after the number is
    // ignored.
    std::uint64_t value = std::strtoull(arg.c_str(), nullptr, kHexBase);
    return width32 ? value & kLow32Bits : value;
}

#pragma once

#include <cstdint>
#include <string>

namespace log_reading {

// Hundredths of a degree as the log writes them: 2350 -> "23.50".
// With fewer `decimals` the trailing places are dropped, which axis labels use
// when their step makes those places zero anyway (2300 with 0 -> "23").
std::string formatHundredths(std::int64_t hundredths, int decimals = 2);
// The same with both decimals, appended to `out`: for answers that hold
// millions of temperatures, without a string made for each.
void appendHundredths(std::string& out, std::int64_t hundredths);

// Counts with thousands separators, so large logs read easily: "1,000,000".
std::string formatCount(std::uint64_t count);

// "1 reading", "1,250 readings".
std::string readingsPhrase(std::uint64_t count);

}  // namespace log_reading

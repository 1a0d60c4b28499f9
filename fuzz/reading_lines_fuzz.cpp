// Records as the board sends them, decoded and written as the monitor writes
// its console and its log, then read back by the log tools: whatever the
// bytes, every line is the two-decimal text of its temperature and the
// right-aligned value, and the tools read every reading back, unchanged.
//
// Input: records of three bytes (temperature word, least significant byte
// first, then the value); a last one cut short is left out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "link/reading_record.h"
#include "log_reading/log_reader.h"
#include "monitor/reading_lines.h"

namespace {

constexpr std::size_t kRecordBytes = 3;
constexpr int kBitsPerByte = 8;
constexpr int kHundredthsPerDegree = 100;

struct Written {
    std::string text;  // both lines, as printf writes the same numbers
    std::int32_t hundredths;
};

Written expectedLines(float temperature, std::uint8_t value)
{
    char line[64];
    std::snprintf(line, sizeof line, "%.2f\n%3u\n", static_cast<double>(temperature), value);
    int degrees = 0;
    int cents = 0;
    std::sscanf(line, "%d.%d", &degrees, &cents);
    return {line, degrees * kHundredthsPerDegree + cents};
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::ostringstream log;
    std::vector<std::int32_t> hundredths;
    std::vector<std::int32_t> values;
    for (std::size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes) {
        const auto word = static_cast<std::uint16_t>(data[at] | data[at + 1] << kBitsPerByte);
        const std::uint8_t value = data[at + 2];
        const float temperature = decodeTemperature(word);
        std::ostringstream lines;
        writeTemperatureLine(lines, temperature);
        writeValueLine(lines, value);
        const Written expected = expectedLines(temperature, value);
        fuzz::require(lines.str() == expected.text, "the word " + std::to_string(word) + " and value " +
                                                        std::to_string(value) + " were written as \"" + lines.str() +
                                                        "\", not \"" + expected.text + "\"");
        log << lines.str();
        hundredths.push_back(expected.hundredths);
        values.push_back(value);
    }
    std::istringstream in(log.str());
    log_reading::TemperatureLog read;
    try {
        read = log_reading::readLog(in, "log");
    } catch (const log_reading::LogError& error) {
        fuzz::broken(std::string("the tools refuse what the monitor wrote: ") + error.what());
    }
    fuzz::require(read.temperatures == hundredths && read.values == values && !read.cutLastLine,
                  "the tools read back other readings than the monitor wrote");
    return 0;
}

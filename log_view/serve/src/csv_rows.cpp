/*
 * Appends a span of readings to a string as CSV rows ended by CRLF, keeping what the string
 * already holds.
 */
#include "log_view/csv_rows.h"

#include "log_reading/number_format.h"
#include "text_format.h"

namespace log_view {

using log_reading::appendHundredths;

const char kCsvHeader[] = "reading,temperature,value\r\n";

void appendCsvRows(std::string& out, const ReadingStore& store, std::uint64_t begin, std::uint64_t end)
{
    std::uint64_t index = begin;
    for (const log_reading::Reading reading : store.readings(begin, end)) {
        // Indexes start at 0 but rows at 1, so begin 4096 gives 4097 first.
        appendInteger(out, ++index);
        out += ',';
        appendHundredths(out, reading.hundredths);
        out += ',';
        appendInteger(out, reading.value);
        out += "\r\n";
    }
}

}  // namespace log_view

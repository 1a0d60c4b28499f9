/*
 * Appends the store's readings from `begin` up to but not including `end` to `out` as CSV rows,
 * without the header line.
 */
#include "log_view/csv_rows.h"

#include "log_reading/number_format.h"
#include "text_format.h"

using log_reading::appendHundredths;

const char kCsvHeader[] = "reading,temperature,value\r\n";

void appendCsvRows(std::string& out, const ReadingStore& store, std::uint64_t begin, std::uint64_t end)
{
    for (std::uint64_t index = begin; index < end; ++index) {
        const Reading reading = store.at(index);
        // Numbered from 1: index 0 is written as 1.
        appendInteger(out, index + 1);
        out += ',';
        appendHundredths(out, reading.hundredths);
        out += ',';
        appendInteger(out, reading.value);
        out += "\r\n";
    }
}

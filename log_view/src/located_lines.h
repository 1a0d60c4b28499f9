// The log's lines with where each ends in it, for the readings' index of
// offsets: read back later, a reading is found from where the one before it
// ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "log_reading/line_splitter.h"

namespace log_view {

// Feeds `bytes`, which start at `base` in the log, to `splitter`, and calls
// `onLine(const SplitLine&, std::uint64_t lineEnd)` for each line it ends,
// with where the next line starts.
template <typename OnLine>
void feedLocated(log_reading::LineSplitter& splitter, std::string_view bytes, std::uint64_t base, OnLine&& onLine)
{
    std::size_t scanned = 0;  // where in `bytes` the next line's end is looked for
    splitter.feed(bytes, [&](const log_reading::SplitLine& line) {
        std::size_t end = 0;
        const std::less_equal<> notAfter;
        if (notAfter(bytes.data(), line.text.data()) && notAfter(line.text.data(), bytes.data() + bytes.size())) {
            end = static_cast<std::size_t>(line.text.data() - bytes.data()) + line.text.size();
        } else {
            // A line gathered by the splitter (begun in an earlier piece, or
            // too long): it ends at the next line end.
            end = bytes.find('\n', scanned);
        }
        scanned = end + 1;
        onLine(line, base + scanned);
    });
}

}  // namespace log_view

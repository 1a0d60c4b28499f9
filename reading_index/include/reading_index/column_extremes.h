// A range's extremes column by column, on threads: each group of columns is
// planned, its blocks read back and its extremes found by a thread of its
// own (parallel_tasks::runTasks), on up to 16 threads, which the caller
// waits for. They only read: the indexes, the held readings and the log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "reading_index/block_index.h"
#include "reading_index/column_plan.h"
#include "reading_index/extremes.h"
#include "reading_index/log_bytes.h"

namespace reading_index {

// Opens the log for one answer, or throws (ReadingsUnavailable) when it cannot.
using LogOpener = std::function<std::unique_ptr<LogBytesReader>()>;

// [begin, end) of the whole log cut into `columns` columns as evenly as
// whole readings allow; for each column, the readings with its lowest and
// highest temperature and value, each once, in reading order. `openLog` is
// called once, by whichever thread first needs to read blocks back, and only
// if one does. Throws what `openLog` throws, and ReadingsUnavailable.
std::vector<LocatedReading> columnExtremes(const std::vector<IndexPiece>& pieces, std::uint64_t begin,
                                           std::uint64_t end, std::uint64_t columns, const HeldReadings* held,
                                           const LogOpener& openLog);

// One column's extremes, [begin, end): planned, read back and finished.
Extremes rangeExtremes(const std::vector<IndexPiece>& pieces, std::uint64_t begin, std::uint64_t end,
                       const HeldReadings* held, const LogOpener& openLog);

}  // namespace reading_index

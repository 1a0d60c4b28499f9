// Where a store of readings reads them back at full resolution: the log
// they were read from.
#pragma once

#include <memory>

#include "reading_index/log_bytes.h"

namespace log_view {

// The log opened for one answer (reading_index/log_bytes.h).
using reading_index::LogBytesReader;

// Where the store's readings are kept: the log they were read from.
class ReadingSource {
public:
    virtual ~ReadingSource() = default;
    // Null when the log is gone or is no longer the one the store was made of.
    virtual std::unique_ptr<LogBytesReader> open() const = 0;
};

}  // namespace log_view

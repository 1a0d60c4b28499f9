// Where a store of readings reads them back at full resolution: the log
// they were read from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace log_view {

// The log opened for one answer, to read back bytes already read once. It
// is read from several threads at once.
class LogBytesReader {
public:
    virtual ~LogBytesReader() = default;
    // Bytes [offset, offset + count) into `out`; false when they are no
    // longer all there.
    virtual bool read(std::uint64_t offset, std::size_t count, std::string& out) const = 0;
    // Bytes [offset, offset + count) are about to be read: a system that can
    // may fetch them from the disk meanwhile, along with others so named.
    // Only a hint.
    virtual void willRead(std::uint64_t /*offset*/, std::size_t /*count*/) const {}
};

// Where the store's readings are kept: the log they were read from.
class ReadingSource {
public:
    virtual ~ReadingSource() = default;
    // Null when the log is gone or is no longer the one the store was made of.
    virtual std::unique_ptr<LogBytesReader> open() const = 0;
};

}  // namespace log_view

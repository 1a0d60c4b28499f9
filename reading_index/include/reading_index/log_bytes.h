// The log that blocks are read back from, as whatever holds it can offer it:
// log-view's followed log, log-plot's file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace reading_index {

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

// The log changed under the index (emptied, replaced, removed) before its
// keeper noticed: the readings asked for cannot be read back just now.
class ReadingsUnavailable : public std::runtime_error {
public:
    ReadingsUnavailable() : std::runtime_error("the log changed while its readings were read back") {}
};

}  // namespace reading_index

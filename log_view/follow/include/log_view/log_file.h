// One look at the followed log: opened, read from where the follower got to,
// and closed again, so that the monitor is never kept from emptying,
// replacing or removing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "log_view/reading_source.h"

namespace log_view {

// Tells one file from another that later takes its name.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool operator==(const FileIdentity& other) const { return volume == other.volume && file == other.file; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// How much of the log's start every look reads too: a log emptied and written
// again between two looks, past where the last look got to, shows by its start.
constexpr std::size_t kLogHeadBytes = 64;
// How much of what the follower read last it reads again, just before where
// it got to: a log emptied and written again with the same start shows there.
constexpr std::size_t kLogSeamBytes = 64;

// What `LogLook::unreadable` says of a file that is plainly no log, in the
// same words on every system.
constexpr char kIsAFolder[] = "is a folder, not a log";
constexpr char kIsNoRegularFile[] = "is not a regular file";

struct LogLook {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::string head;   // the first kLogHeadBytes (or all, when it is shorter)
    std::string bytes;  // what was read, from the offset asked for
    // After a look that found a file there but could not follow it, why
    // (kIsAFolder); empty when there was no file at all.
    std::string unreadable;
};

// False when there is no log at `path`, or one that cannot be followed (then
// `look.unreadable` says why). Otherwise
// fills `look`, with at most `maxBytes` bytes from `offset` on when the log is
// longer than that.
bool lookAtLog(const std::string& path, std::uint64_t offset, std::size_t maxBytes, LogLook& look);

// The log opened again to read back, at any offset, bytes an earlier look
// read: for as long as one answer takes, and from several threads at once.
class OpenedLog : public LogBytesReader {
public:
    enum class Reads {
        InOrder,    // long pieces, one after another
        Scattered,  // a few KB here and there: no reading ahead, which would read far more than asked
    };
    // Null when there is no log at `path`, or it is not the file `identity`,
    // or it no longer starts with `head`.
    static std::unique_ptr<OpenedLog> open(const std::string& path, const FileIdentity& identity,
                                           const std::string& head, Reads reads = Reads::InOrder);
    OpenedLog(const OpenedLog&) = delete;
    OpenedLog& operator=(const OpenedLog&) = delete;
    ~OpenedLog() override;

    // Bytes [offset, offset + count) into `out`; false when the log has fewer.
    bool read(std::uint64_t offset, std::size_t count, std::string& out) const override;
    void willRead(std::uint64_t offset, std::size_t count) const override;

private:
    explicit OpenedLog(std::intptr_t handle) : handle_(handle) {}

    std::intptr_t handle_;  // the descriptor, or on Windows the HANDLE
};

}  // namespace log_view

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "log_view/log_file.h"

namespace log_view {

namespace {

class ReadDescriptor {
public:
    // Non-blocking, so that a FIFO put at the log's path between the look at
    // its type and the open opens at once (and is then refused as no regular
    // file) instead of holding the server until something writes to it; and
    // no terminal opened so becomes log-view's controlling one.
    explicit ReadDescriptor(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
    {
    }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    ~ReadDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Up to `count` bytes from `offset` into `out`; fewer when the log was
// shortened meanwhile (the next look sees its new size).
void readAt(int fd, std::uint64_t offset, std::size_t count, std::string& out)
{
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t read = ::pread(fd, &out[got], count - got, static_cast<off_t>(offset + got));
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    out.resize(got);
}

bool isLog(const struct stat& facts, LogLook& look)
{
    if (S_ISREG(facts.st_mode)) {
        return true;
    }
    look.unreadable = S_ISDIR(facts.st_mode) ? kIsAFolder : kIsNoRegularFile;
    return false;
}

}  // namespace

bool lookAtLog(const std::string& path, std::uint64_t offset, std::size_t maxBytes, LogLook& look)
{
    look.unreadable.clear();
    struct stat facts {};
    // What is no regular file is refused before it is ever opened: opening
    // a serial device given by mistake raises its DTR line, which resets
    // many boards, and opening a FIFO lets its writer go on.
    if (::stat(path.c_str(), &facts) == 0 && !isLog(facts, look)) {
        return false;
    }
    ReadDescriptor file(path);
    if (file.fd() < 0) {
        // No file there, or none of the folders on the way: simply missing.
        if (errno != ENOENT && errno != ENOTDIR) {
            look.unreadable = "cannot be opened (" + std::generic_category().message(errno) + ")";
        }
        return false;
    }
    if (::fstat(file.fd(), &facts) != 0) {
        look.unreadable = "cannot be read (" + std::generic_category().message(errno) + ")";
        return false;
    }
    if (!isLog(facts, look)) {
        return false;
    }
    look.identity = {static_cast<std::uint64_t>(facts.st_dev), static_cast<std::uint64_t>(facts.st_ino)};
    look.size = static_cast<std::uint64_t>(facts.st_size);
    readAt(file.fd(), 0, static_cast<std::size_t>(std::min<std::uint64_t>(look.size, kLogHeadBytes)), look.head);
    const std::uint64_t left = look.size > offset ? look.size - offset : 0;
    readAt(file.fd(), offset, static_cast<std::size_t>(std::min<std::uint64_t>(left, maxBytes)), look.bytes);
    return true;
}

std::unique_ptr<OpenedLog> OpenedLog::open(const std::string& path, const FileIdentity& identity,
                                           const std::string& head, Reads reads)
{
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<OpenedLog> log(new OpenedLog(fd));
    std::string start;
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) ||
        FileIdentity{static_cast<std::uint64_t>(facts.st_dev), static_cast<std::uint64_t>(facts.st_ino)} != identity ||
        !log->read(0, head.size(), start) || start != head) {
        return nullptr;
    }
    if (reads == Reads::Scattered) {
        // Only a hint: without it, each read of a few KB from a log that is
        // not in the page cache reads on far past what was asked.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    }
    return log;
}

OpenedLog::~OpenedLog()
{
    ::close(static_cast<int>(handle_));
}

bool OpenedLog::read(std::uint64_t offset, std::size_t count, std::string& out) const
{
    readAt(static_cast<int>(handle_), offset, count, out);
    return out.size() == count;
}

void OpenedLog::willRead(std::uint64_t offset, std::size_t count) const
{
    ::posix_fadvise(static_cast<int>(handle_), static_cast<off_t>(offset), static_cast<off_t>(count),
                    POSIX_FADV_WILLNEED);
}

}  // namespace log_view

/*
 * Takes one look at the log by its path: identity, size and up to maxBytes from an offset. The
 * file is opened afresh for each look and closed on return, so a log replaced under the same name
 * shows up with another identity.
 */
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log_file.h"

namespace {

class ReadDescriptor {
public:
    explicit ReadDescriptor(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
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

}  // namespace

bool lookAtLog(const std::string& path, std::uint64_t offset, std::size_t maxBytes, LogLook& look)
{
    ReadDescriptor file(path);
    struct stat facts {};
    // Directories, pipes and devices count as no log; `look` is left as it was.
    if (file.fd() < 0 || ::fstat(file.fd(), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        return false;
    }
    look.identity = {static_cast<std::uint64_t>(facts.st_dev), static_cast<std::uint64_t>(facts.st_ino)};
    look.size = static_cast<std::uint64_t>(facts.st_size);
    look.bytes.clear();
    // Nothing new is still a successful look, and the size tells the caller if the log shrank.
    if (look.size <= offset) {
        return true;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(look.size - offset, maxBytes));
    look.bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        // pread may give fewer bytes than asked for, hence the loop.
        const ssize_t read = ::pread(file.fd(), &look.bytes[got], wanted - got, static_cast<off_t>(offset + got));
        if (read <= 0) {
            break;  // shortened meanwhile: the next look sees its new size
        }
        got += static_cast<std::size_t>(read);
    }
    look.bytes.resize(got);
    return true;
}

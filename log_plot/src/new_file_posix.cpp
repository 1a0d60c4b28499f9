#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "new_file.h"

namespace log_plot {

namespace {

// What any new file of the user's gets, less their umask, as before.
constexpr mode_t kNewFileMode = 0666;

bool writeAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

NewFileResult writeNewFile(const std::filesystem::path& path, std::string_view contents)
{
    // O_EXCL: fails on anything already there, a link included, instead of
    // opening it.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd == -1) {
        return errno == EEXIST ? NewFileResult::NameTaken : NewFileResult::Failed;
    }
    bool written = writeAll(fd, contents);
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
}

}  // namespace log_plot

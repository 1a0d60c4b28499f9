/*
 * Creates a file that must not exist yet and writes it through the C runtime's descriptor calls,
 * removing it again if any part fails.
 */
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "new_file.h"

namespace log_plot {

namespace {

bool writeAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        // _write returns an int, so a chunk is at most INT_MAX bytes: 3 GiB takes at least two
        // calls.
        unsigned chunk = contents.size() > INT_MAX ? INT_MAX : static_cast<unsigned>(contents.size());
        int written = _write(fd, contents.data(), chunk);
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
    // _O_EXCL: fails on a file already there instead of opening it.
    int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd == -1) {
        return errno == EEXIST ? NewFileResult::NameTaken : NewFileResult::Failed;
    }
    bool written = writeAll(fd, contents);
    // _close stands first so that it runs even after a failed write; Windows would not delete the
    // file while this descriptor holds it open.
    if (_close(fd) != 0 || !written) {
        _wunlink(path.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
}

}  // namespace log_plot

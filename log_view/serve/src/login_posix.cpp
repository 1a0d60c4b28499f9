/*
 * Draws random bytes from the kernel and checks a file's permission bits. The two functions share
 * no state, and both report failure by throwing.
 */
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "login_platform.h"

namespace log_view {

namespace {

// getentropy gives at most this many bytes a call.
constexpr std::size_t kEntropyPiece = 256;
constexpr mode_t kGroupAndOther = 077;

}  // namespace

void systemRandomBytes(unsigned char* bytes, std::size_t size)
{
    for (std::size_t done = 0; done < size; done += kEntropyPiece) {
        // getentropy fails outright when asked for more than its limit, so 600 bytes are drawn as
        // 256, 256 and 88.
        const std::size_t piece = std::min(kEntropyPiece, size - done);
        if (getentropy(bytes + done, piece) != 0) {
            throw std::runtime_error(std::string("no random numbers from the system: ") + std::strerror(errno));
        }
    }
}

void checkOwnerOnly(const std::string& path)
{
    struct stat status {};
    // stat follows symbolic links, so the mode judged below is the target's.
    if (stat(path.c_str(), &status) != 0) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw std::runtime_error(path + ": not a file");
    }
    // Mode 0640 leaves 040 under the mask and is refused; 0600 leaves 0 and passes.
    if ((status.st_mode & kGroupAndOther) != 0) {
        std::ostringstream said;
        said << path << ": others may read it (permissions 0" << std::oct << (status.st_mode & 0777)
             << "); chmod 600 it";
        throw std::runtime_error(said.str());
    }
}

}  // namespace log_view

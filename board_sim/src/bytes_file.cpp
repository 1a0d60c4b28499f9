/*
 * Collects the bytes chunk by chunk until read returns 0, so no size is needed beforehand; a read
 * error or an excess of bytes is noted in the loop and thrown only after the descriptor is closed.
 */
#include "bytes_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace board_sim {

namespace {

// A file is held whole before it is sent; anything larger is taken for a
// mistake (a device such as /dev/zero, say) rather than filling memory.
constexpr std::size_t kMostFileBytes = std::size_t{256} << 20;
constexpr std::size_t kFileChunkBytes = 65536;

std::runtime_error cannotRead(const std::string& path, int errorNumber)
{
    return std::runtime_error("--file " + path + ": cannot read the file: " + std::strerror(errorNumber));
}

ssize_t readRetrying(int fd, std::uint8_t* buffer, std::size_t size)
{
    ssize_t count = 0;
    while ((count = read(fd, buffer, size)) < 0 && errno == EINTR) {
    }
    return count;
}

}  // namespace

std::vector<std::uint8_t> readBytesFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd == -1) {
        throw cannotRead(path, errno);
    }
    std::string error;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> chunk(kFileChunkBytes);
    ssize_t count = 0;
    // The error test comes first: once the limit is passed nothing more is read, and count stays
    // positive, so the read-failure branch below is not taken.
    while (error.empty() && (count = readRetrying(fd, chunk.data(), chunk.size())) > 0) {
        // Exactly 268435456 bytes still pass; one more sets the error.
        if (bytes.size() + static_cast<std::size_t>(count) > kMostFileBytes) {
            error = "--file " + path + ": holds more than " + std::to_string(kMostFileBytes >> 20) + " MiB";
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    // Saved before close, which may overwrite errno; meaningful only when count is negative.
    const int readError = errno;
    close(fd);
    if (count < 0) {
        throw cannotRead(path, readError);
    }
    if (!error.empty()) {
        throw std::runtime_error(error);
    }
    return bytes;
}

}  // namespace board_sim

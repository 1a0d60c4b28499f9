#include "log_plot/chart_file.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "new_file.h"

namespace log_plot {

namespace fs = std::filesystem;

namespace {

// As many links in a row as POSIX systems follow before they give up (ELOOP).
constexpr int kMostLinksFollowed = 40;
// Names tried for the temporary file before giving up: each is random, so
// more than one is taken only when someone fills the folder on purpose.
constexpr int kTemporaryNamesTried = 16;
constexpr int kHexDigitsInName = 16;
constexpr unsigned kBitsPerHexDigit = 4;
constexpr unsigned kHexDigitMask = 0xf;

std::string cannotWrite(const std::string& path, const std::string& why = "")
{
    return path + ": cannot write the chart" + (why.empty() ? "" : ": " + why);
}

// The file the chart really goes to: a symbolic link is followed, so that
// the link stays and its target gets the chart.
fs::path followLinks(const std::string& path)
{
    fs::path target = fs::u8path(path);
    for (int followed = 0;; ++followed) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error))) {
            return target;
        }
        if (followed == kMostLinksFollowed) {
            throw ChartFileError(cannotWrite(path, "too many levels of symbolic links"));
        }
        fs::path next = fs::read_symlink(target, error);
        if (error) {
            throw ChartFileError(cannotWrite(path, error.message()));
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

const char* kindOf(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory:
        return "a folder";
    case fs::file_type::character:
    case fs::file_type::block:
        return "a device";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "something other than a file";
    }
}

// Only a plain file is replaced, or a new one made: putting the chart in
// place of a device (/dev/null, as root), a FIFO or a socket would destroy
// something that is not a chart. Gives what is there, to keep its permissions.
fs::file_status refuseAnythingButAFile(const std::string& path, const fs::path& target)
{
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (status.type() == fs::file_type::not_found || fs::is_regular_file(status)) {
        return status;
    }
    const std::string what = target == fs::u8path(path) ? "it" : "the link leads to " + target.u8string() + ", which";
    throw ChartFileError(cannotWrite(path, what + " is " + kindOf(status.type()) + ", not a regular file"));
}

std::string randomHex(std::mt19937_64& random)
{
    std::uint64_t bits = random();
    std::string hex;
    for (int i = 0; i < kHexDigitsInName; ++i, bits >>= kBitsPerHexDigit) {
        hex += "0123456789abcdef"[bits & kHexDigitMask];
    }
    return hex;
}

// Writes `contents` to a new file of a name nobody has, in the target's
// folder (so that the rename never crosses file systems), and gives its path.
fs::path writeTemporaryBeside(const std::string& path, const fs::path& target, const std::string& contents)
{
    std::random_device entropy;
    std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy() ^
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < kTemporaryNamesTried; ++attempt) {
        fs::path temporary = target;
        temporary += "." + randomHex(random) + ".tmp";
        switch (writeNewFile(temporary, contents)) {
        case NewFileResult::Written:
            return temporary;
        case NewFileResult::NameTaken:
            continue;
        case NewFileResult::Failed:
            throw ChartFileError(cannotWrite(path));
        }
    }
    throw ChartFileError(cannotWrite(path, "no free name for a temporary file"));
}

// A chart that replaces one keeps that one's permissions (a chart the user
// made private stays private), as an editor's save does. Failing to copy
// them is tolerated: the chart itself is still written, with the usual ones.
void keepPermissionsOf(const fs::file_status& replaced, const fs::path& temporary)
{
    if (fs::is_regular_file(replaced)) {
        std::error_code error;
        fs::permissions(temporary, replaced.permissions(), fs::perm_options::replace, error);
    }
}

void moveIntoPlace(const std::string& path, const fs::path& temporary, const fs::path& target)
{
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error && fs::is_regular_file(target)) {
        // Some older Windows runtimes will not rename onto an existing file.
        fs::remove(target, error);
        fs::rename(temporary, target, error);
    }
    if (error) {
        throw ChartFileError(cannotWrite(path, error.message()));
    }
}

}  // namespace

void writeFileWhole(const std::string& path, const std::string& contents)
{
    const fs::path target = followLinks(path);
    const fs::file_status replaced = refuseAnythingButAFile(path, target);
    const fs::path temporary = writeTemporaryBeside(path, target, contents);
    keepPermissionsOf(replaced, temporary);
    try {
        moveIntoPlace(path, temporary, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

}  // namespace log_plot

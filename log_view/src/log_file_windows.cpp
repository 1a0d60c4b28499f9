/*
 * Takes one look at the log through a handle that lives only for the call: identity, size, the
 * first bytes and up to maxBytes from an offset. Size and identity are read before the bytes, so a
 * log that changes meanwhile can yield fewer bytes than the size promises.
 */
#include <windows.h>

#include <algorithm>

#include "log_view/log_file.h"

namespace {

// Every share mode, so that the monitor can write, empty, replace or remove
// the log while it is open here.
constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int kHighPartShift = 32;

class ReadHandle {
public:
    explicit ReadHandle(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, kShareEverything, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    // A copy would close the same handle a second time.
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    ~ReadHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_;
};

std::uint64_t joined(DWORD high, DWORD low)
{
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low
    // 5 give 4294967301.
    return (static_cast<std::uint64_t>(high) << kHighPartShift) | low;
}

// Up to `count` bytes from `offset` into `out`; fewer when the log was
// shortened meanwhile (the next look sees its new size).
void readAt(HANDLE handle, std::uint64_t offset, std::size_t count, std::string& out)
{
    out.resize(count);
    std::size_t got = 0;
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (count > 0 && SetFilePointerEx(handle, position, nullptr, FILE_BEGIN)) {
        while (got < count) {
            DWORD read = 0;
            // At the end of the file ReadFile succeeds with zero bytes, so without the second test
            // the loop would never end.
            if (!ReadFile(handle, &out[got], static_cast<DWORD>(count - got), &read, nullptr) || read == 0) {
                break;
            }
            got += read;
        }
    }
    out.resize(got);
}

}  // namespace

bool lookAtLog(const std::string& path, std::uint64_t offset, std::size_t maxBytes, LogLook& look)
{
    ReadHandle file(path);
    BY_HANDLE_FILE_INFORMATION facts{};
    if (file.handle() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.handle(), &facts) ||
        (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    look.identity = {facts.dwVolumeSerialNumber, joined(facts.nFileIndexHigh, facts.nFileIndexLow)};
    look.size = joined(facts.nFileSizeHigh, facts.nFileSizeLow);
    readAt(file.handle(), 0, static_cast<std::size_t>(std::min<std::uint64_t>(look.size, kLogHeadBytes)), look.head);
    // An offset past the end, say 150 in a log of 100 bytes, leaves 0 to read, where the bare
    // subtraction would wrap to a huge count.
    const std::uint64_t left = look.size > offset ? look.size - offset : 0;
    readAt(file.handle(), offset, static_cast<std::size_t>(std::min<std::uint64_t>(left, maxBytes)), look.bytes);
    return true;
}

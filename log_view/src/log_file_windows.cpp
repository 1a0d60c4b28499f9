#include <windows.h>

#include <algorithm>

#include "log_file.h"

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
    return (static_cast<std::uint64_t>(high) << kHighPartShift) | low;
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
    look.bytes.clear();
    if (look.size <= offset) {
        return true;
    }
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file.handle(), position, nullptr, FILE_BEGIN)) {
        return true;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(look.size - offset, maxBytes));
    look.bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        DWORD read = 0;
        if (!ReadFile(file.handle(), &look.bytes[got], static_cast<DWORD>(wanted - got), &read, nullptr) || read == 0) {
            break;  // shortened meanwhile: the next look sees its new size
        }
        got += read;
    }
    look.bytes.resize(got);
    return true;
}

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "log_view/log_file.h"

namespace log_view {

namespace {

// Every share mode, so that the monitor can write, empty, replace or remove
// the log while it is open here.
constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int kHighPartShift = 32;
// How Windows spells a path in its device namespace: what a device name
// given as a file name (COM1, com1:, NUL) becomes once it is made whole.
constexpr wchar_t kDeviceNamespace[] = L"\\\\.\\";

// The path is UTF-8, as the command line was taken; the wide calls open any
// name, where the ANSI ones would lose what their code page lacks.
std::wstring widePathOf(const std::string& path)
{
    return std::filesystem::u8path(path).native();
}

HANDLE openForReading(const std::wstring& path, DWORD flags)
{
    return CreateFileW(path.c_str(), GENERIC_READ, kShareEverything, nullptr, OPEN_EXISTING, flags, nullptr);
}

class ReadHandle {
public:
    explicit ReadHandle(const std::wstring& path) : handle_(openForReading(path, FILE_ATTRIBUTE_NORMAL)) {}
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

// Up to `count` bytes from `offset` into `out`; fewer when the log was
// shortened meanwhile (the next look sees its new size). Each read names its
// own offset, so that threads reading at once never move a shared file
// pointer under each other.
void readAt(HANDLE handle, std::uint64_t offset, std::size_t count, std::string& out)
{
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + got;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> kHighPartShift);
        DWORD read = 0;
        if (!ReadFile(handle, &out[got], static_cast<DWORD>(count - got), &read, &at) || read == 0) {
            break;
        }
        got += read;
    }
    out.resize(got);
}

// Windows' own words for an error, without the full stop and line end they
// come with, as the notice puts them in brackets.
std::string reasonFor(DWORD error)
{
    std::string reason = std::system_category().message(static_cast<int>(error));
    while (!reason.empty() && (reason.back() == '.' || reason.back() == '\r' || reason.back() == '\n')) {
        reason.pop_back();
    }
    return reason;
}

bool isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A device name (COM1, COM1:, NUL, and on older Windows C:\logs\COM1.txt too)
// or a path in the device namespace (\\.\COM1): told by the name alone,
// since asking the device for its attributes would open it.
bool namesADevice(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return false;
    }
    std::wstring whole(size, L'\0');
    whole.resize(GetFullPathNameW(path.c_str(), size, &whole[0], nullptr));
    return whole.rfind(kDeviceNamespace, 0) == 0;
}

// What is there, when it is plainly no log; refused before any open, as a
// serial port opened by mistake raises its DTR line (which resets many
// boards) and is kept from a monitor starting meanwhile.
bool refusedBeforeOpening(const std::wstring& path, LogLook& look)
{
    if (namesADevice(path)) {
        look.unreadable = kIsNoRegularFile;
        return true;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        look.unreadable = kIsAFolder;
        return true;
    }
    return attributes == INVALID_FILE_ATTRIBUTES && isMissing(GetLastError());
}

// A named pipe or a device that passed for a file by its name: not followed.
bool isLog(const ReadHandle& file, const BY_HANDLE_FILE_INFORMATION& facts, LogLook& look)
{
    if ((facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        look.unreadable = kIsAFolder;
        return false;
    }
    if (GetFileType(file.handle()) != FILE_TYPE_DISK) {
        look.unreadable = kIsNoRegularFile;
        return false;
    }
    return true;
}

}  // namespace

bool lookAtLog(const std::string& path, std::uint64_t offset, std::size_t maxBytes, LogLook& look)
{
    look.unreadable.clear();
    const std::wstring widePath = widePathOf(path);
    if (refusedBeforeOpening(widePath, look)) {
        return false;
    }
    const ReadHandle file(widePath);
    if (file.handle() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (!isMissing(error)) {
            look.unreadable = "cannot be opened (" + reasonFor(error) + ")";
        }
        return false;
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!GetFileInformationByHandle(file.handle(), &facts)) {
        look.unreadable = "cannot be read (" + reasonFor(GetLastError()) + ")";
        return false;
    }
    if (!isLog(file, facts, look)) {
        return false;
    }
    look.identity = {facts.dwVolumeSerialNumber, joined(facts.nFileIndexHigh, facts.nFileIndexLow)};
    look.size = joined(facts.nFileSizeHigh, facts.nFileSizeLow);
    readAt(file.handle(), 0, static_cast<std::size_t>(std::min<std::uint64_t>(look.size, kLogHeadBytes)), look.head);
    const std::uint64_t left = look.size > offset ? look.size - offset : 0;
    readAt(file.handle(), offset, static_cast<std::size_t>(std::min<std::uint64_t>(left, maxBytes)), look.bytes);
    return true;
}

std::unique_ptr<OpenedLog> OpenedLog::open(const std::string& path, const FileIdentity& identity,
                                           const std::string& head, Reads reads)
{
    // Without the hint, each read of a few KB from a log that is not in the
    // cache reads on far past what was asked.
    const DWORD flags = reads == Reads::Scattered ? FILE_FLAG_RANDOM_ACCESS : FILE_ATTRIBUTE_NORMAL;
    HANDLE handle = openForReading(widePathOf(path), flags);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    std::unique_ptr<OpenedLog> log(new OpenedLog(reinterpret_cast<std::intptr_t>(handle)));
    BY_HANDLE_FILE_INFORMATION facts{};
    std::string start;
    if (!GetFileInformationByHandle(handle, &facts) || (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        FileIdentity{facts.dwVolumeSerialNumber, joined(facts.nFileIndexHigh, facts.nFileIndexLow)} != identity ||
        !log->read(0, head.size(), start) || start != head) {
        return nullptr;
    }
    return log;
}

OpenedLog::~OpenedLog()
{
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool OpenedLog::read(std::uint64_t offset, std::size_t count, std::string& out) const
{
    readAt(reinterpret_cast<HANDLE>(handle_), offset, count, out);
    return out.size() == count;
}

void OpenedLog::willRead(std::uint64_t /*offset*/, std::size_t /*count*/) const
{
    // ReadFile takes no such hint for a range; the scattered reads of one
    // answer are spread over threads instead.
}

}  // namespace log_view

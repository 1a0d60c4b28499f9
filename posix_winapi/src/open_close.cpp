// CreateFileW and CloseHandle for serial ports.
#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "device_name.h"
#include "last_error.h"
#include "line_settings.h"
#include "modem_lines.h"
#include "raw_line.h"
#include "serial_handle.h"

namespace {

// open() flags for a Windows access mask, or -1 for a mask this platform has no match for.
int openFlagsFor(DWORD desiredAccess)
{
    switch (desiredAccess) {
    case GENERIC_READ | GENERIC_WRITE:
        return O_RDWR;
    case GENERIC_READ:
        return O_RDONLY;
    case GENERIC_WRITE:
        return O_WRONLY;
    default:
        return -1;
    }
}

// Every step that prepares an opened tty; each returns 0 or an errno value.

// Share mode 0 means nobody else may have the port. flock is used because it
// keeps out every other process that asks, root included (TIOCEXCL does not
// stop root).
int lockExclusively(int fd)
{
    return flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

int makeLineRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return errno;  // ENOTTY: not a serial device at all
    }
    makeRaw(settings);
    return applyLineSettings(fd, settings);
}

// The port was opened without waiting for carrier; from now on reads and
// writes block as they do on Windows.
int makeBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        return errno;
    }
    return 0;
}

// open() raises DTR and RTS; a port starts with both low until its settings say otherwise.
int lowerModemLines(int fd)
{
    int error = driveModemLine(fd, TIOCM_DTR, false);
    return error != 0 ? error : driveModemLine(fd, TIOCM_RTS, false);
}

int prepareLine(int fd, DWORD shareMode)
{
    int error = 0;
    if (shareMode == 0) {
        error = lockExclusively(fd);
    }
    if (error == 0) {
        error = makeLineRaw(fd);
    }
    if (error == 0) {
        error = makeBlocking(fd);
    }
    if (error == 0) {
        error = lowerModemLines(fd);
    }
    return error;
}

HANDLE failOpen(int errorNumber)
{
    failWith(errorNumber);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes: handles are never inherited here*/,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    int accessFlags = openFlagsFor(dwDesiredAccess);
    bool overlapped = (dwFlagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0;
    if (accessFlags == -1 || dwCreationDisposition != OPEN_EXISTING || overlapped || hTemplateFile != nullptr) {
        return failOpen(EINVAL);
    }
    std::optional<std::string> path = serialDevicePath(lpFileName);
    if (!path) {
        return failOpen(ENOENT);
    }
    int fd = open(path->c_str(), accessFlags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        return failOpen(errno);
    }
    int error = prepareLine(fd, dwShareMode);
    if (error != 0) {
        close(fd);
        return failOpen(error);
    }
    return new SerialHandle{fd};
}

BOOL CloseHandle(HANDLE hObject)
{
    SerialHandle* port = serialHandleOf(hObject);
    if (port == nullptr) {
        return failWith(EBADF);
    }
    // Closing the descriptor also releases the flock.
    int result = close(port->fd);
    int error = errno;
    delete port;
    return result == 0 ? TRUE : failWith(error);
}

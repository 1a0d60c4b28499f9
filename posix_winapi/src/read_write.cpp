// ReadFile and WriteFile on a serial port: synchronous, no overlapped I/O.
#include <windows.h>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "last_error.h"
#include "serial_handle.h"

namespace {

constexpr int kWaitForever = -1;

// Waits until the descriptor is ready for `events`; used only if someone
// made the descriptor non-blocking behind our back.
void waitUntilReady(int fd, short events)
{
    pollfd entry{fd, events, 0};
    poll(&entry, 1, kWaitForever);
}

// Takes whatever has arrived, at least one byte, into the empty queue.
// Returns 0 or the errno of the failure. After the line was ready, a read of 0
// bytes or EIO means the other end hung up: that is final, never a retry.
int refillInputQueue(SerialHandle& port)
{
    for (;;) {
        ssize_t count = read(port.fd, port.input.fillArea(), port.input.capacity());
        if (count > 0) {
            port.input.filled(static_cast<std::size_t>(count));
            return 0;
        }
        if (count == 0) {
            return EIO;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitUntilReady(port.fd, POLLIN);
            continue;
        }
        return errno;
    }
}

}  // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesRead != nullptr) {
        *lpNumberOfBytesRead = 0;
    }
    SerialHandle* port = serialHandleOf(hFile);
    if (port == nullptr) {
        return failWith(EBADF);
    }
    if (lpOverlapped != nullptr || lpNumberOfBytesRead == nullptr) {
        return failWith(EINVAL);
    }
    auto* out = static_cast<unsigned char*>(lpBuffer);
    DWORD received = 0;
    while (received < nNumberOfBytesToRead) {
        if (port->input.empty()) {
            int error = refillInputQueue(*port);
            if (error != 0) {
                *lpNumberOfBytesRead = received;
                return failWith(error);
            }
        }
        received += static_cast<DWORD>(port->input.take(out + received, nNumberOfBytesToRead - received));
    }
    *lpNumberOfBytesRead = received;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten != nullptr) {
        *lpNumberOfBytesWritten = 0;
    }
    SerialHandle* port = serialHandleOf(hFile);
    if (port == nullptr) {
        return failWith(EBADF);
    }
    if (lpOverlapped != nullptr || lpNumberOfBytesWritten == nullptr) {
        return failWith(EINVAL);
    }
    const auto* in = static_cast<const unsigned char*>(lpBuffer);
    DWORD sent = 0;
    while (sent < nNumberOfBytesToWrite) {
        ssize_t count = write(port->fd, in + sent, nNumberOfBytesToWrite - sent);
        if (count >= 0) {
            sent += static_cast<DWORD>(count);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitUntilReady(port->fd, POLLOUT);
            continue;
        }
        *lpNumberOfBytesWritten = sent;
        return failWith(errno);
    }
    *lpNumberOfBytesWritten = sent;
    return TRUE;
}

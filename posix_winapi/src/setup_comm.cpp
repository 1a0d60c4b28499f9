// SetupComm: the size of a port's receive queue.
#include <windows.h>

#include <cerrno>

#include "last_error.h"
#include "serial_handle.h"

BOOL SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD /*dwOutQueue: writes go straight to the tty*/)
{
    SerialHandle* port = serialHandleOf(hFile);
    if (port == nullptr) {
        return failWith(EBADF);
    }
    if (dwInQueue == 0) {
        return failWith(EINVAL);
    }
    port->input.resize(dwInQueue);
    return TRUE;
}

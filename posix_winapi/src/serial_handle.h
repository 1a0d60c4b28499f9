// What a HANDLE from CreateFileW stands for on this platform.
#pragma once

#include <windows.h>

#include "input_queue.h"

// Receive queue size until SetupComm asks for another.
constexpr std::size_t kDefaultInputQueueBytes = 4096;

struct SerialHandle {
    int fd;
    InputQueue input{kDefaultInputQueueBytes};
    // What the port was last told to do with its modem lines: devices
    // without modem lines (ptys) cannot report them back.
    DWORD dtrControl = DTR_CONTROL_DISABLE;
    DWORD rtsControl = RTS_CONTROL_DISABLE;
};

// The port behind `handle`, or nullptr for a null or invalid handle.
inline SerialHandle* serialHandleOf(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return static_cast<SerialHandle*>(handle);
}

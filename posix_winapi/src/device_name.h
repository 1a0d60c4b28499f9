// Where a Windows serial port name points on this system.
#pragma once

#include <optional>
#include <string>

// "COMn" (also "COMn:" and "\\.\COMn", any case, n from 1 to 255) is the
// device named by the environment variable COMn_DEVICE when it is set and not
// empty, else /dev/ttyS<n-1>. Any other name is not a serial port here.
std::optional<std::string> serialDevicePath(const wchar_t* portName);

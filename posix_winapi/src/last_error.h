// The per-thread error code behind GetLastError().
#pragma once

#include <windows.h>

// Records `errorNumber` (an errno value) for GetLastError() and returns FALSE,
// so a failing call can end with `return failWith(errno);`.
BOOL failWith(int errorNumber);

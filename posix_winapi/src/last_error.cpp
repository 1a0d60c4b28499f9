/*
 * Keeps each thread's latest failure code until its next failWith call.
 */
#include "last_error.h"

namespace {
thread_local DWORD lastError = 0;
}

BOOL failWith(int errorNumber)
{
    lastError = static_cast<DWORD>(errorNumber);
    return FALSE;
}

DWORD GetLastError()
{
    return lastError;
}

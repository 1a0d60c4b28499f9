/*
 * Lowers the calling thread's priority on Windows, ignoring a failure.
 */
#include <windows.h>

#include "read_back_pool.h"

void ReadBackPool::lowerThisThreadsPriority()
{
    static_cast<void>(::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
}

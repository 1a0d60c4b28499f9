/*
 * Puts the calling thread one step below normal priority, ignoring failure.
 */
#include <windows.h>

#include "log_view/read_back_pool.h"

namespace log_view {

void ReadBackPool::lowerThisThreadsPriority()
{
    static_cast<void>(::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
}

}  // namespace log_view

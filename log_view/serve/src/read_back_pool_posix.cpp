#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "log_view/read_back_pool.h"

namespace log_view {

namespace {

// Nice 10: a tenth of a normal thread's share of a busy core.
constexpr int kWorkerNice = 10;

}  // namespace

// On Linux a nice value belongs to the thread (named by its id), and the
// threads it starts inherit it.
void ReadBackPool::lowerThisThreadsPriority()
{
    static_cast<void>(::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kWorkerNice));
}

}  // namespace log_view

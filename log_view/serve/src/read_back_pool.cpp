#include "log_view/read_back_pool.h"

#include <system_error>

namespace log_view {

ReadBackPool::ReadBackPool()
{
    workers_.reserve(kThreads);
    for (std::size_t i = 0; i < kThreads; ++i) {
        try {
            workers_.emplace_back([this] { jobs_.run(); });
        } catch (const std::system_error&) {
            break;  // the system has no thread to give now: the ones started serve
        }
    }
}

ReadBackPool::~ReadBackPool()
{
    jobs_.stop();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

}  // namespace log_view

// Work shared among threads, for the log tools that read a long log on
// every core. Headers only, on the standard library only.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace parallel_tasks {

// Calls `task(i)` for every i below `count`, on up to `threads` threads at
// once, and returns when all are done. The first exception a task throws is
// thrown here, once every thread has stopped; tasks not yet started then are
// not started.
template <typename Task>
void runTasks(std::size_t count, unsigned threads, const Task& task)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
                failed = true;
            }
        }
    };
    const std::size_t helpers = std::min<std::size_t>(count, std::max(1U, threads)) - (count > 0 ? 1 : 0);
    std::vector<std::thread> running;
    running.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            running.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those running do it all
        }
    }
    work();  // this thread works too
    for (std::thread& thread : running) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace parallel_tasks

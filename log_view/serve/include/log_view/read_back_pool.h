// The worker threads that read answers back from the log (zooms, the CSV's
// rows), so that a read that waits on the disk holds up only its own answer.
//
// Threads: a job runs on one of the workers and touches only what it carries
// (a frozen store, which opens and reads the log itself); it hands its
// result to the io thread by posting there. The workers run below the io
// thread's priority, so that many busy jobs (each may read on several
// threads of its own, which inherit it) never keep the io thread waiting
// for a core. The pool itself is made, posted to and destroyed on the io
// thread only.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

namespace log_view {

class ReadBackPool {
public:
    // Starts up to four workers: fewer where the system refuses a thread.
    ReadBackPool();
    ReadBackPool(const ReadBackPool&) = delete;
    ReadBackPool& operator=(const ReadBackPool&) = delete;
    // A job still running is waited for, one not started is dropped.
    ~ReadBackPool();

    // Runs `job` on a worker, soon. With no worker at all (the system gave
    // none) it runs here, on the io thread: every answer still comes, only
    // a slow read then holds the other clients up while it lasts.
    template <typename Job>
    void post(Job job)
    {
        if (workers_.empty()) {
            job();
            return;
        }
        boost::asio::post(jobs_, [job = std::move(job)]() mutable {
            lowerOnce();
            job();
        });
    }

private:
    static void lowerOnce()
    {
        thread_local bool lowered = false;
        if (!lowered) {
            lowerThisThreadsPriority();
            lowered = true;
        }
    }
    // Below normal, for this thread and those it starts; where the system
    // will not, it stays as it is.
    static void lowerThisThreadsPriority();

    static constexpr std::size_t kThreads = 4;
    boost::asio::io_context jobs_;
    // Keeps the workers waiting for jobs until the pool goes.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> waiting_{jobs_.get_executor()};
    std::vector<std::thread> workers_;
};

}  // namespace log_view

// The worker threads that read answers back from the log (zooms, the CSV's
// rows), so that a read that waits on the disk holds up only its own answer.
//
// Threads: a job runs on one of the workers and touches only what it carries
// (a frozen store, which opens and reads the log itself); it hands its
// result to the io thread by posting there. The workers run below the io
// thread's priority, so that many busy jobs (each may read on several
// threads of its own, which inherit it) never keep the io thread waiting
// for a core.
#pragma once

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <utility>

class ReadBackPool {
public:
    // Runs `job` on a worker, soon.
    template <typename Job>
    void post(Job job)
    {
        boost::asio::post(threads_, [job = std::move(job)]() mutable {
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
    // Joined as the pool goes, before the io context: a job still running
    // is waited for, one not started is dropped.
    boost::asio::thread_pool threads_{kThreads};
};

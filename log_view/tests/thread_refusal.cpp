// Preloaded into log-view by a test (LD_PRELOAD): pthread_create makes the
// first LOG_VIEW_TEST_THREADS threads asked for and refuses every later one
// with EAGAIN, as a machine out of threads or under a process limit does.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

namespace {

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

long threadsAllowed()
{
    const char* allowed = std::getenv("LOG_VIEW_TEST_THREADS");
    return allowed ? std::strtol(allowed, nullptr, 10) : 0;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    static std::atomic<long> made{0};
    if (made++ >= threadsAllowed()) {
        return EAGAIN;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives an untyped address
    const auto create = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
    return create(thread, attributes, start, argument);
}

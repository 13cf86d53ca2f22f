// The lock and the wake-up of the kernels' worker pool.
//
// On Windows they are the system's slim reader/writer lock and condition variable: mingw's
// std::mutex and std::condition_variable go through winpthreads' semaphores, which wine serves
// with a round trip to its server on every wait and wake (measured: a 15-thread run_parts
// 1.1 ms under wine against 0.25 ms with these). Elsewhere the standard ones.
#pragma once

#include <condition_variable>
#include <mutex>

#ifdef _WIN32
class PoolMutex {
public:
    void lock();
    void unlock();

private:
    friend class PoolCondition;
    void* srw_ = nullptr;  // an SRWLOCK, SRWLOCK_INIT
};

class PoolCondition {
public:
    template <class Predicate>
    void wait(std::unique_lock<PoolMutex>& lock, Predicate ready) {
        while (!ready()) sleep(*lock.mutex());
    }
    void notify_one();
    void notify_all();

private:
    void sleep(PoolMutex& mutex);
    void* cv_ = nullptr;  // a CONDITION_VARIABLE, CONDITION_VARIABLE_INIT
};
#else
using PoolMutex = std::mutex;
using PoolCondition = std::condition_variable;
#endif

// A spinning wait's pause: lets the core's other thread run and saves power meanwhile.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A fixed pool of workers woken for each call of run_parts. Parts are taken from a shared
// counter, so a slow worker (the machine may be busy) holds up no more than its own part.
#include "linalg/kernel_threads.h"
#include "platform/sync.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "console/progress.h"
#include "platform/cpu.h"

namespace {

int requested = 0;

// The CPUs this process may run on (its affinity mask, as taskset or a cpuset leaves it),
// read once: asking the system costs more than a small product.
int every_core() {
    static const int cores = cpu_info().usable_cpus;
    return cores;
}

class Pool {
public:
    void run(int parts, int threads, const std::function<void(int, int)>& part) {
        grow(threads - 1);
        {
            std::lock_guard<PoolMutex> lock(mutex_);
            job_ = &part;
            parts_ = parts;
            next_.store(0);
            done_ = 0;
            joined_ = 0;
            helpers_ = std::min(threads - 1, static_cast<int>(workers_.size()));
            ++generation_;
        }
        wake_.notify_all();
        int finished = take_parts(0);
        std::unique_lock<PoolMutex> lock(mutex_);
        done_ += finished;
        // Every helper of this call has joined and left before the next call may start.
        finished_.wait(lock, [&] { return done_ == parts_ && joined_ == helpers_ && active_ == 0; });
        job_ = nullptr;
    }

private:
    void grow(int count) {
        while (static_cast<int>(workers_.size()) < count) {
            int id = static_cast<int>(workers_.size());
            workers_.emplace_back([this, id] { serve(id); });
        }
    }

    int take_parts(int slot) {
        int finished = 0;
        for (;;) {
            int p = next_.fetch_add(1);
            if (p >= parts_) return finished;
            if (!progress_cancelled()) (*job_)(p, slot);  // a cancelled block's parts are skipped
            ++finished;
        }
    }

    void serve(int id) {
        unsigned long seen = 0;
        std::unique_lock<PoolMutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            if (id >= helpers_) continue;
            ++active_;
            ++joined_;
            lock.unlock();
            int finished = take_parts(id + 1);
            lock.lock();
            done_ += finished;
            --active_;
            if (done_ == parts_ && joined_ == helpers_ && active_ == 0) finished_.notify_one();
        }
    }

    std::vector<std::thread> workers_;
    PoolMutex mutex_;
    PoolCondition wake_;
    PoolCondition finished_;
    const std::function<void(int, int)>* job_ = nullptr;
    std::atomic<int> next_{0};
    int parts_ = 0;
    int done_ = 0;
    int active_ = 0;
    int joined_ = 0;
    int helpers_ = 0;
    unsigned long generation_ = 0;
};

// Made in place and never destroyed: a destructor run at exit must first be registered, and
// that takes memory the C library may not find, failing where no refusal can follow. At exit
// the idle workers end with the process.
Pool& pool() {
    alignas(Pool) static unsigned char room[sizeof(Pool)];
    static Pool* p = new (room) Pool;
    return *p;
}

}  // namespace

void set_kernel_threads(int count) { requested = count > 0 ? count : 0; }

int kernel_threads() { return requested > 0 ? requested : every_core(); }

void run_parts(int parts, const std::function<void(int)>& part) {
    run_parts_with_slots(parts, [&part](int p, int) { part(p); });
}

void run_parts_with_slots(int parts, const std::function<void(int, int)>& part) {
    int threads = std::min(kernel_threads(), parts);
    if (threads <= 1) {
        for (int p = 0; p < parts && !progress_cancelled(); ++p) part(p, 0);
    } else {
        pool().run(parts, threads, part);
    }
    // What a cancellation skipped must never pass for a result.
    if (progress_cancelled()) throw Cancelled{};
}

int parts_for(double work, int units) {
    // Below about a quarter of a millisecond of work, waking threads costs more than it saves.
    constexpr double kWorkPerPart = 1 << 17;
    int threads = kernel_threads();
    if (threads <= 1 || units <= 1 || work < 2 * kWorkPerPart) return 1;
    double by_work = work / kWorkPerPart;
    int parts = std::min<double>(by_work, 4.0 * threads);
    return std::max(1, std::min(parts, units));
}

// A fixed pool of workers woken for each call of run_parts. Parts are taken from a shared
// counter, so a slow worker (the machine may be busy) holds up no more than its own part.
//
// A product or an elimination calls run_parts tens of times in a row, a few hundred
// microseconds apart: an idle worker first watches for the next call for a while (a wake-up
// through the condition variable costs each of 14 workers its turn at the mutex, measured
// 0.13 ms a call), offering its processor to others meanwhile, and only then sleeps. A
// worker that comes to a call after its parts are all taken stays out of it: the call never
// waits for a worker the system has not run yet.
#include "linalg/kernel_threads.h"
#include "platform/sync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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

// How long an idle worker watches for the next call before it sleeps.
constexpr auto kWatch = std::chrono::microseconds(300);

class Pool {
public:
    void run(int parts, int threads, const std::function<void(int, int)>& part) {
        grow(threads - 1);
        job_ = &part;
        parts_ = parts;
        next_.store(0, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        const std::uint64_t call = ++calls_;
        // The gate opens for this call: no worker inside yet, up to threads - 1 to come.
        gate_.store(call << 32 | static_cast<std::uint64_t>(threads - 1) << 16);
        posted_.fetch_add(1);
        if (sleepers_.load() > 0) {
            // Taken and let go so that no worker is between its check and its sleep.
            { std::lock_guard<PoolMutex> lock(mutex_); }
            wake_.notify_all();
        }
        take_parts(0);
        // Every part done, then the gate shut with nobody inside: a late worker finds it
        // shut and never reads this call's job.
        wait_until([&] { return done_.load(std::memory_order_acquire) == parts_; });
        for (;;) {
            std::uint64_t g = gate_.load();
            if ((g & 0xffff) == 0 && gate_.compare_exchange_weak(g, call << 32)) break;
            cpu_relax();
        }
    }

private:
    template <class Ready>
    static void wait_until(Ready ready) {
        for (int spin = 0; !ready(); ++spin) {
            if (spin < 4096) {
                cpu_relax();
            } else {
                std::this_thread::yield();
            }
        }
    }

    // Returns once every new worker runs: a thread still being set up by the system when the
    // process ends is torn down mid-setup, and wine then prints its own error on stderr.
    void grow(int count) {
        const int had = static_cast<int>(workers_.size());
        if (had >= count) return;
        while (static_cast<int>(workers_.size()) < count) {
            workers_.emplace_back([this] {
                running_.fetch_add(1, std::memory_order_release);
                serve();
            });
        }
        wait_until([&] { return running_.load(std::memory_order_acquire) == count; });
    }

    void take_parts(int slot) {
        for (;;) {
            int p = next_.fetch_add(1, std::memory_order_relaxed);
            if (p >= parts_) return;
            if (!progress_cancelled()) (*job_)(p, slot);  // a cancelled block's parts are skipped
            done_.fetch_add(1, std::memory_order_release);
        }
    }

    // Joins the open call if it has a place left: the slot, or 0.
    int enter() {
        std::uint64_t g = gate_.load();
        for (;;) {
            const int room = static_cast<int>(g >> 16 & 0xffff);
            if (room == 0) return 0;
            // One place fewer, one worker more inside.
            const std::uint64_t taken = g - (std::uint64_t{1} << 16) + 1;
            if (gate_.compare_exchange_weak(g, taken)) return room;
        }
    }

    void serve() {
        unsigned seen = posted_.load();
        for (;;) {
            const auto since = std::chrono::steady_clock::now();
            for (int spin = 1; posted_.load() == seen; ++spin) {
                // A short spin, then the processor offered to whatever else may run on it.
                if (spin < 1024) {
                    cpu_relax();
                } else {
                    std::this_thread::yield();
                }
                if (spin % 64 == 0 && std::chrono::steady_clock::now() - since > kWatch) {
                    std::unique_lock<PoolMutex> lock(mutex_);
                    sleepers_.fetch_add(1);
                    wake_.wait(lock, [&] { return posted_.load() != seen; });
                    sleepers_.fetch_sub(1);
                }
            }
            seen = posted_.load();
            const int slot = enter();
            if (slot == 0) continue;
            take_parts(slot);
            gate_.fetch_sub(1);
        }
    }

    std::vector<std::thread> workers_;
    PoolMutex mutex_;
    PoolCondition wake_;
    const std::function<void(int, int)>* job_ = nullptr;
    int parts_ = 0;
    std::atomic<int> next_{0};
    std::atomic<int> done_{0};
    // Calls posted so far; what the idle workers watch.
    std::atomic<unsigned> posted_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<int> running_{0};  // workers that have started
    // The call's number (bits 32 up), the places left in it (bits 16-31) and the workers
    // inside it (bits 0-15). A worker takes the place count as its slot, so slots
    // 1 ... threads - 1 go to one worker each.
    std::atomic<std::uint64_t> gate_{0};
    std::uint64_t calls_ = 0;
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

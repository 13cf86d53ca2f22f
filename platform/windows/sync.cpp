/*
 * Blocks and wakes threads with Windows slim locks laid directly over the classes' own fields,
 * which sleep and lock share.
 */
#include "platform/sync.h"

#include <windows.h>

// SRWLOCK and CONDITION_VARIABLE are one pointer each, zero when free.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

// Not recursive: a thread that locks again while holding it deadlocks.
void PoolMutex::lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }
void PoolMutex::unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

void PoolCondition::sleep(PoolMutex& mutex) {
    // Flags 0 means the mutex is held exclusively, as lock() takes it; wakes may be spurious, so
    // callers recheck their condition.
    SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&cv_),
                              reinterpret_cast<PSRWLOCK>(&mutex.srw_), INFINITE, 0);
}
void PoolCondition::notify_one() { WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&cv_)); }
void PoolCondition::notify_all() { WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&cv_)); }

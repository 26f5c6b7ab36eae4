/*
 * Portable runtime services of the host platform, as the plugin uses them:
 * a mutex with a scope guard, thread creation and join, and sleep.
 *
 * This is our own stand-in. A host that ships its own libvxpr.so replaces it.
 */
#ifndef VXPR_H
#define VXPR_H

#include <pthread.h>
#include <stdint.h>

typedef uint8_t VXPR_UINT8;
typedef int32_t VXPR_INT32;
typedef uint32_t VXPR_UINT32;
typedef void* VXPR_VOIDPTR;
typedef void* VXPR_HANDLE;

/* The handle value that means "no thread". */
#define VXPR_INVALID_HANDLE ((VXPR_HANDLE)-1)

#define VXPR_API __attribute__((visibility("default")))

#ifdef __cplusplus

/* A non-recursive lock. */
class VXPR_API VXPR_Mutex {
public:
    VXPR_Mutex();
    ~VXPR_Mutex();
    VXPR_Mutex(const VXPR_Mutex&) = delete;
    VXPR_Mutex& operator=(const VXPR_Mutex&) = delete;

    /* Blocks until the lock is held. 0 on success. */
    VXPR_INT32 Lock();
    /* 0 on success. */
    VXPR_INT32 Unlock();

private:
    pthread_mutex_t m_mutex;
};

/* Scope lock: locks in the constructor, unlocks in Release() or the destructor. */
class VXPR_Guard {
public:
    explicit VXPR_Guard(VXPR_Mutex* pMutex) : m_pMutex(pMutex) {
        if (m_pMutex != nullptr) m_pMutex->Lock();
    }
    ~VXPR_Guard() { Release(); }
    VXPR_Guard(const VXPR_Guard&) = delete;
    VXPR_Guard& operator=(const VXPR_Guard&) = delete;

    void Release() {
        if (m_pMutex != nullptr) {
            m_pMutex->Unlock();
            m_pMutex = nullptr;
        }
    }

private:
    VXPR_Mutex* m_pMutex;
};

extern "C" {
#endif

typedef VXPR_VOIDPTR (*VXPR_THREAD_ROUTINE)(VXPR_VOIDPTR);

/*
 * Starts routine(parameter) on a new thread with a stack of stackSize bytes
 * (0: the system's default, which is the limit of `ulimit -s`, commonly 8 MiB;
 * never less than PTHREAD_STACK_MIN). The other three numbers (priority,
 * policy, flags) are accepted and ignored by this stand-in.
 * Returns VXPR_INVALID_HANDLE on failure; any other handle must be waited on once.
 */
VXPR_API VXPR_HANDLE VXPR_Thread_Create(VXPR_THREAD_ROUTINE routine, VXPR_VOIDPTR parameter, VXPR_UINT32 stackSize,
                                        VXPR_INT32 priority, VXPR_INT32 policy, VXPR_INT32 flags);

/* Blocks until the thread has ended and releases its handle. 0 on success. */
VXPR_API VXPR_INT32 VXPR_Thread_Wait(VXPR_HANDLE hThread);

/* Suspends the calling thread for that many milliseconds. */
VXPR_API void VXPR_Sleep(VXPR_INT32 milliseconds);

#ifdef __cplusplus
}
#endif

#endif

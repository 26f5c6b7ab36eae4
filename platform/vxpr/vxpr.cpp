// Runtime stand-in: mutex and threads on top of POSIX threads, sleep on top
// of the C++ standard library.
#include "vxpr.h"

#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <thread>

VXPR_Mutex::VXPR_Mutex() { pthread_mutex_init(&m_mutex, nullptr); }

VXPR_Mutex::~VXPR_Mutex() { pthread_mutex_destroy(&m_mutex); }

VXPR_INT32 VXPR_Mutex::Lock() { return pthread_mutex_lock(&m_mutex); }

VXPR_INT32 VXPR_Mutex::Unlock() { return pthread_mutex_unlock(&m_mutex); }

namespace {

// A thread's handle: what is needed to wait for it.
struct VxprThread {
    pthread_t thread;
};

}  // namespace

extern "C" VXPR_HANDLE VXPR_Thread_Create(VXPR_THREAD_ROUTINE routine, VXPR_VOIDPTR parameter, VXPR_UINT32 stackSize,
                                          VXPR_INT32, VXPR_INT32, VXPR_INT32) {
    if (routine == nullptr) return VXPR_INVALID_HANDLE;
    VxprThread* t = new (std::nothrow) VxprThread;
    if (t == nullptr) return VXPR_INVALID_HANDLE;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete t;
        return VXPR_INVALID_HANDLE;
    }
    if (stackSize != 0) {
        // The stack asked for, but never less than the system's least; the
        // C library adds its guard page and rounds up to whole pages.
        size_t bytes = stackSize;
        const long least = PTHREAD_STACK_MIN;  // a call to sysconf in newer C libraries
        if (least > 0 && bytes < static_cast<size_t>(least)) bytes = static_cast<size_t>(least);
        // A size the library refuses leaves the default stack.
        pthread_attr_setstacksize(&attr, bytes);
    }
    const int rc = pthread_create(&t->thread, &attr, routine, parameter);
    pthread_attr_destroy(&attr);
    if (rc != 0) {  // no thread can be had: EAGAIN, or ENOMEM for the stack
        delete t;
        return VXPR_INVALID_HANDLE;
    }
    return static_cast<VXPR_HANDLE>(t);
}

extern "C" VXPR_INT32 VXPR_Thread_Wait(VXPR_HANDLE hThread) {
    if (hThread == nullptr || hThread == VXPR_INVALID_HANDLE) return -1;
    VxprThread* t = static_cast<VxprThread*>(hThread);
    VXPR_INT32 result = 0;
    if (pthread_equal(t->thread, pthread_self())) {
        // Joining oneself; the handle is still released.
        pthread_detach(t->thread);
        result = -1;
    } else if (pthread_join(t->thread, nullptr) != 0) {
        result = -1;
    }
    delete t;
    return result;
}

extern "C" void VXPR_Sleep(VXPR_INT32 milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

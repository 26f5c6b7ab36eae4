// Runtime stand-in: mutex, threads and sleep on top of the C++ standard library.
#include "vxpr.h"

#include <chrono>
#include <new>
#include <system_error>
#include <thread>

VXPR_Mutex::VXPR_Mutex() { pthread_mutex_init(&m_mutex, nullptr); }

VXPR_Mutex::~VXPR_Mutex() { pthread_mutex_destroy(&m_mutex); }

VXPR_INT32 VXPR_Mutex::Lock() { return pthread_mutex_lock(&m_mutex); }

VXPR_INT32 VXPR_Mutex::Unlock() { return pthread_mutex_unlock(&m_mutex); }

extern "C" VXPR_HANDLE VXPR_Thread_Create(VXPR_THREAD_ROUTINE routine, VXPR_VOIDPTR parameter, VXPR_UINT32, VXPR_INT32,
                                          VXPR_INT32, VXPR_INT32) {
    if (routine == nullptr) return VXPR_INVALID_HANDLE;
    try {
        std::thread* t = new std::thread(routine, parameter);
        return static_cast<VXPR_HANDLE>(t);
    } catch (...) {  // std::system_error when no thread can be had, bad_alloc
        return VXPR_INVALID_HANDLE;
    }
}

extern "C" VXPR_INT32 VXPR_Thread_Wait(VXPR_HANDLE hThread) {
    if (hThread == nullptr || hThread == VXPR_INVALID_HANDLE) return -1;
    std::thread* t = static_cast<std::thread*>(hThread);
    VXPR_INT32 result = 0;
    try {
        if (t->joinable()) t->join();
    } catch (...) {  // joining oneself; the handle is still released
        result = -1;
        t->detach();
    }
    delete t;
    return result;
}

extern "C" void VXPR_Sleep(VXPR_INT32 milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

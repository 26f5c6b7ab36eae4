#include "DevPlus/DevPlus_Handles.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "DevPlus/DevPlus_Base.h"
#include "vxpr.h"

namespace {

// Calls in flight on one handle, and its destruction once that has begun.
struct tagDEVPLUS_HANDLE_CALLS {
    CDevPlusLiveCall* pCalls = nullptr;  // the first of the calls in flight, or null
    bool bDestroying = false;            // out of the live set, not yet freed
    bool bDeferred = false;              // to be freed when the owner's own call on it returns
    std::thread::id owner;               // the thread that destroyed it from inside a call on it
    DevPlusDestroyInstance pDestroy = nullptr;
};

std::atomic<bool> g_bDevPlusPluginInitSucc{false};
std::set<CDevBase*> g_DevPlusHandles;  // the live handles
// Every handle with a call in flight or a destruction in progress.
std::map<CDevBase*, tagDEVPLUS_HANDLE_CALLS> g_DevPlusCalls;
unsigned g_nDevPlusCreating = 0;  // CreateInstance calls between their check and their result
VXPR_Mutex g_DevPlusHandleLocker;
// Signalled when the last call on a handle being destroyed has returned.
std::condition_variable_any g_DevPlusCallsDone;

// g_DevPlusHandleLocker as the standard library's locks and waits take it.
struct HandleLock {
    void lock() { g_DevPlusHandleLocker.Lock(); }
    void unlock() { g_DevPlusHandleLocker.Unlock(); }
} g_handleLock;
typedef std::unique_lock<HandleLock> HandleGuard;

// Live, being created or being destroyed: what keeps the plugin initialised.
bool AnyInstance() { return !g_DevPlusHandles.empty() || !g_DevPlusCalls.empty() || g_nDevPlusCreating != 0; }

// Waits for the calls still in flight on a handle being destroyed, then frees
// its device with no lock held. Holds the lock on entry and on return. A
// family that does not destroy the device leaves its handle live again.
int32_t FinishDestroy(HandleGuard& lock, CDevBase* pInstance, DevPlusDestroyInstance pDestroy) {
    std::map<CDevBase*, tagDEVPLUS_HANDLE_CALLS>::iterator it = g_DevPlusCalls.find(pInstance);
    g_DevPlusCallsDone.wait(lock, [&] { return it->second.pCalls == nullptr; });
    lock.unlock();
    int32_t result = -1;
    std::exception_ptr failure;
    try {
        if (pDestroy != nullptr) {
            result = pDestroy(pInstance);
        } else {
            delete pInstance;
            result = 0;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    g_DevPlusCalls.erase(it);
    if (result != 0) g_DevPlusHandles.insert(pInstance);
    if (failure) std::rethrow_exception(failure);
    return result;
}

}  // namespace

int32_t DevPlusHandlesInit(DevPlusInit pInit) {
    HandleGuard lock(g_handleLock);
    if (g_bDevPlusPluginInitSucc) return -1;
    int32_t result = pInit != nullptr ? pInit() : 0;
    if (result == 0) g_bDevPlusPluginInitSucc = true;
    return result;
}

int32_t DevPlusHandlesUninit(DevPlusUninit pUninit) {
    HandleGuard lock(g_handleLock);
    if (!g_bDevPlusPluginInitSucc) return -1;
    if (AnyInstance()) return -1;
    int32_t result = pUninit != nullptr ? pUninit() : 0;
    if (result == 0) g_bDevPlusPluginInitSucc = false;
    return result;
}

bool DevPlusHandlesInitialised() { return g_bDevPlusPluginInitSucc; }

int32_t DevPlusHandlesCreate(DevPlusCreateInstance pCreate, CDevBase** ppInstance) {
    {
        HandleGuard lock(g_handleLock);
        if (!g_bDevPlusPluginInitSucc) return -1;
        ++g_nDevPlusCreating;
    }
    // Counted until its result is settled, whichever way the family returns.
    struct Settle {
        ~Settle() {
            HandleGuard lock(g_handleLock);
            --g_nDevPlusCreating;
        }
    } settle;
    CDevBase* pInstance = nullptr;
    int32_t result = pCreate(&pInstance);
    if (result == 0) {
        HandleGuard lock(g_handleLock);
        g_DevPlusHandles.insert(pInstance);
        *ppInstance = pInstance;
    }
    return result;
}

int32_t DevPlusHandlesDestroy(DevPlusDestroyInstance pDestroy, CDevBase* pInstance) {
    HandleGuard lock(g_handleLock);
    if (!g_bDevPlusPluginInitSucc) return -1;
    if (pInstance == nullptr) return 0;
    std::set<CDevBase*>::iterator live = g_DevPlusHandles.find(pInstance);
    if (live == g_DevPlusHandles.end()) return 0;  // never created, gone, or already on its way
    tagDEVPLUS_HANDLE_CALLS& calls = g_DevPlusCalls[pInstance];
    g_DevPlusHandles.erase(live);
    calls.bDestroying = true;
    if (CDevPlusLiveCall::AnyOnThisThread(calls.pCalls)) {
        // Waiting would wait for this very thread: its outer call frees the device.
        calls.bDeferred = true;
        calls.owner = std::this_thread::get_id();
        calls.pDestroy = pDestroy;
        return 0;
    }
    return FinishDestroy(lock, pInstance, pDestroy);
}

CDevPlusLiveCall::CDevPlusLiveCall(void* hInstance) : m_pInstance(nullptr), m_pPrev(nullptr), m_pNext(nullptr) {
    if (hInstance == nullptr) return;
    CDevBase* pInstance = static_cast<CDevBase*>(hInstance);
    HandleGuard lock(g_handleLock);
    if (g_DevPlusHandles.find(pInstance) == g_DevPlusHandles.end()) return;
    tagDEVPLUS_HANDLE_CALLS& calls = g_DevPlusCalls[pInstance];
    m_pInstance = pInstance;
    m_thread = std::this_thread::get_id();
    Link(calls.pCalls);
}

CDevPlusLiveCall::~CDevPlusLiveCall() {
    if (m_pInstance == nullptr) return;
    try {
        HandleGuard lock(g_handleLock);
        std::map<CDevBase*, tagDEVPLUS_HANDLE_CALLS>::iterator it = g_DevPlusCalls.find(m_pInstance);
        tagDEVPLUS_HANDLE_CALLS& calls = it->second;
        Unlink(calls.pCalls);
        if (!calls.bDestroying) {
            if (calls.pCalls == nullptr) g_DevPlusCalls.erase(it);
            return;
        }
        // The outermost call on the device of the thread that destroyed it
        // from inside: the device goes now.
        if (calls.bDeferred && calls.owner == m_thread && !AnyOnThisThread(calls.pCalls)) {
            calls.bDeferred = false;
            FinishDestroy(lock, m_pInstance, calls.pDestroy);
            return;
        }
        if (calls.pCalls == nullptr) g_DevPlusCallsDone.notify_all();
    } catch (...) {
        // The family failed to free a device destroyed from inside a call on
        // it: its handle is live again, and there is no caller to tell.
    }
}

void CDevPlusLiveCall::Link(CDevPlusLiveCall*& pFirst) {
    m_pPrev = nullptr;
    m_pNext = pFirst;
    if (pFirst != nullptr) pFirst->m_pPrev = this;
    pFirst = this;
}

void CDevPlusLiveCall::Unlink(CDevPlusLiveCall*& pFirst) {
    if (m_pPrev != nullptr) {
        m_pPrev->m_pNext = m_pNext;
    } else {
        pFirst = m_pNext;
    }
    if (m_pNext != nullptr) m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = nullptr;
}

bool CDevPlusLiveCall::AnyOnThisThread(const CDevPlusLiveCall* pFirst) {
    const std::thread::id self = std::this_thread::get_id();
    for (const CDevPlusLiveCall* pCall = pFirst; pCall != nullptr; pCall = pCall->m_pNext) {
        if (pCall->m_thread == self) return true;
    }
    return false;
}

// The instances the host holds: the initialised flag, the set of live
// handles, the calls in flight on each handle and the destruction of one.
//
// g_DevPlusHandleLocker guards all of it and is held for the decisions only,
// never while a device works, waits for its thread or is freed. A handle
// leaves the live set when its DestroyInstance begins, so that new calls are
// refused at once; the device is freed once the calls that were already in
// flight on it have returned. Until then it still counts as live for Uninit.
#ifndef DEVPLUS_HANDLES_H
#define DEVPLUS_HANDLES_H

#include <stdint.h>

#include <thread>

#include "DevPlus/DevPlus.h"

class CDevBase;

// Init and Uninit of the entry table. The family function runs under the
// lock, so that the flag and the live set always change together.
int32_t DevPlusHandlesInit(DevPlusInit pInit);
int32_t DevPlusHandlesUninit(DevPlusUninit pUninit);
bool DevPlusHandlesInitialised();

// CreateInstance: -1 while not initialised. A creation in progress counts as
// live for Uninit, so it cannot be overtaken by one.
int32_t DevPlusHandlesCreate(DevPlusCreateInstance pCreate, CDevBase** ppInstance);

// DestroyInstance of a handle: -1 while not initialised, 0 for a handle that
// is not live. Otherwise the handle leaves the live set and the device is
// destroyed with pDestroy (or deleted when it is null) once no call is in
// flight on it. Called from inside a call on that same device (a callback),
// it answers 0 at once and the device goes when that outer call returns.
int32_t DevPlusHandlesDestroy(DevPlusDestroyInstance pDestroy, CDevBase* pInstance);

// One host call on a handle. While it exists the handle's device is not freed;
// Instance() is null when the handle was not live as the call began.
//
// The calls in flight on a handle are kept with the handle, linked together,
// each with the thread it runs on; so a DestroyInstance tells that it comes
// from inside a call on the same device (a callback) without any per-thread
// storage in the plugin.
class CDevPlusLiveCall {
public:
    explicit CDevPlusLiveCall(void* hInstance);
    ~CDevPlusLiveCall();
    CDevPlusLiveCall(const CDevPlusLiveCall&) = delete;
    CDevPlusLiveCall& operator=(const CDevPlusLiveCall&) = delete;

    CDevBase* Instance() const { return m_pInstance; }

    // True when one of the calls linked from pFirst runs on the calling
    // thread. The caller holds the handle lock.
    static bool AnyOnThisThread(const CDevPlusLiveCall* pFirst);

private:
    void Link(CDevPlusLiveCall*& pFirst);
    void Unlink(CDevPlusLiveCall*& pFirst);

    CDevBase* m_pInstance;
    std::thread::id m_thread;   // the thread the call runs on
    CDevPlusLiveCall* m_pPrev;  // the other calls in flight on the same handle
    CDevPlusLiveCall* m_pNext;
};

#endif

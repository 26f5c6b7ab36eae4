// Types shared by the framework layer and the facades.
#ifndef DEVPLUS_TYPES_H
#define DEVPLUS_TYPES_H

#include <atomic>

#include "dev/DEV_Types.h"

class CDevBase;

static const tagDEVPLUS_CALLBACK_INFO NULL_CALLBACK_INFO = {nullptr, nullptr};

// A callback pair {function, user data}. Host threads replace it while device
// threads invoke it, so it is held in an atomic whole: an invocation sees the
// old pair or the new one, never half of each.
typedef std::atomic<tagDEVPLUS_CALLBACK_INFO> DEVPLUS_CALLBACK_SLOT;

// Record handed to the host as its upgrade handle.
typedef struct tagDEVPLUS_UPGRADE_INFO {
    void* hDevice;                        // the instance handle
    void* hUpgrade;                       // the device's own upgrade handle
    tagDEVPLUS_CALLBACK_INFO stCallBack;  // the host's progress callback
} DEVPLUS_UPGRADE_INFO;

#endif

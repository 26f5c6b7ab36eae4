// A runtime mutex as a standard lockable, so that a condition variable's wait
// can release and retake it.
#ifndef TARVEL_VXPR_LOCKABLE_H
#define TARVEL_VXPR_LOCKABLE_H

#include "vxpr.h"

class VxprLockable {
public:
    explicit VxprLockable(VXPR_Mutex& mutex) : m_mutex(mutex) {}
    void lock() { m_mutex.Lock(); }
    void unlock() { m_mutex.Unlock(); }

private:
    VXPR_Mutex& m_mutex;
};

#endif

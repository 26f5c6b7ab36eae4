// Process-wide single instance of T, created on first use and kept until the
// process ends. The pointer is published only once the instance is complete,
// so readers that skip the lock always see a whole object.
#ifndef UTILS_SINGLETON_H
#define UTILS_SINGLETON_H

#include <atomic>
#include <new>

#include "utils/mutex.h"

template <class T>
class singleton {
public:
    virtual ~singleton() {}

    // The instance, or null if it could not be allocated.
    static T* instance() {
        T* p = instance_.load(std::memory_order_acquire);
        if (p != nullptr) return p;
        lock_.lock();
        p = instance_.load(std::memory_order_relaxed);
        if (p == nullptr) {
            try {
                p = new T();
            } catch (...) {
                p = nullptr;
            }
            instance_.store(p, std::memory_order_release);
        }
        lock_.unlock();
        return p;
    }

protected:
    singleton() {}

private:
    static std::atomic<T*> instance_;
    static mutex lock_;
    static bool free_;
};

template <class T>
std::atomic<T*> singleton<T>::instance_(nullptr);
template <class T>
mutex singleton<T>::lock_;
template <class T>
bool singleton<T>::free_ = false;

#endif

// Process-wide single instance of T, created on first use and kept until the
// library that holds it is unloaded (or the process ends). The pointer is
// published only once the instance is complete, so readers that skip the lock
// always see a whole object.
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
            (void)&releaser_;  // instantiated with the first instance
        }
        lock_.unlock();
        return p;
    }

protected:
    singleton() {}

private:
    // Deletes the instance when the library is unloaded: a host that unloads
    // the plugin would otherwise lose the instance with the only pointer to it.
    struct Releaser {
        ~Releaser() { delete instance_.exchange(nullptr); }
    };

    static std::atomic<T*> instance_;
    static mutex lock_;
    static bool free_;
    static Releaser releaser_;
};

template <class T>
std::atomic<T*> singleton<T>::instance_(nullptr);
template <class T>
mutex singleton<T>::lock_;
template <class T>
bool singleton<T>::free_ = false;
template <class T>
typename singleton<T>::Releaser singleton<T>::releaser_;

#endif

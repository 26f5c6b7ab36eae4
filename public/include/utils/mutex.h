// A small non-copyable lock over an error-checking POSIX mutex: relocking by
// the owner fails instead of deadlocking.
#ifndef UTILS_MUTEX_H
#define UTILS_MUTEX_H

#include <pthread.h>

class mutex {
public:
    mutex() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
        pthread_mutex_init(&mutex_, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~mutex() { pthread_mutex_destroy(&mutex_); }
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;

    // 0 on success, an errno value otherwise (EDEADLK when the owner relocks).
    int lock() { return pthread_mutex_lock(&mutex_); }
    int unlock() { return pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

#endif

// Runs a few functions at the same moment, each on a thread of its own, for
// tests of calls that overlap. The threads wait at a start line until all of
// them are there and are then released together.
//
// A run that outlasts its limit is a hang: a hung thread cannot be stopped, so
// the process ends there with a message naming the run.
#ifndef TESTS_RUN_TOGETHER_H
#define TESTS_RUN_TOGETHER_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline void RunTogether(const std::string& what, const std::vector<std::function<void()>>& fns,
                        std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::atomic<size_t> ready{0};
    std::atomic<bool> go{false};
    std::mutex lock;
    std::condition_variable finished;
    size_t done = 0;

    std::vector<std::thread> threads;
    for (const std::function<void()>& fn : fns) {
        threads.emplace_back([&, fn] {
            ++ready;
            while (!go) std::this_thread::yield();
            fn();
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            finished.notify_all();
        });
    }
    while (ready < fns.size()) std::this_thread::yield();
    go = true;

    std::unique_lock<std::mutex> wait(lock);
    if (!finished.wait_for(wait, limit, [&] { return done == fns.size(); })) {
        fprintf(stderr, "%s: still running after %lld ms, taken as a hang\n", what.c_str(),
                static_cast<long long>(limit.count()));
        fflush(stderr);
        std::_Exit(3);
    }
    wait.unlock();
    for (std::thread& t : threads) t.join();
}

#endif

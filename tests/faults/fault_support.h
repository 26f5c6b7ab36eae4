// Shared by the fault tests: waiting for a log line, and counting what the
// process holds.
#ifndef TESTS_FAULT_SUPPORT_H
#define TESTS_FAULT_SUPPORT_H

#include <dirent.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

#include "log_capture.h"

inline std::string UrlFor(const std::string& address) { return "CONNECT=TCP/IP;Target=" + address + ";Port=10000;"; }

// Lines that contain every one of the fragments.
inline size_t CountLines(const host::LogCapture& log, std::initializer_list<std::string> fragments) {
    size_t n = 0;
    for (const host::LogLine& l : log.Lines()) {
        bool all = true;
        for (const std::string& f : fragments) all = all && l.text.find(f) != std::string::npos;
        n += all ? 1 : 0;
    }
    return n;
}

// True once some line contains every one of the fragments.
inline bool WaitForLine(const host::LogCapture& log, std::initializer_list<std::string> fragments,
                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (CountLines(log, fragments) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Entries of a /proc folder, "." and ".." not counted.
inline long CountEntries(const char* path) {
    DIR* dir = opendir(path);
    if (dir == nullptr) return -1;
    long n = 0;
    while (struct dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") ++n;
    }
    closedir(dir);
    return n;
}

// Open descriptors (the one reading the folder included, in every count alike) and threads.
inline long OpenDescriptors() { return CountEntries("/proc/self/fd"); }
inline long Threads() { return CountEntries("/proc/self/task"); }

// The threads once they are down to `atMost`, or as many as there are when
// `timeout` has passed. A thread just joined may still be listed for a moment,
// while the kernel takes it away after it woke the joiner.
inline long ThreadsOnceAtMost(long atMost, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    long n = Threads();
    while (n > atMost && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        n = Threads();
    }
    return n;
}

#endif

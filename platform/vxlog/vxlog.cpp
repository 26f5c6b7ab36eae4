// Logging stand-in: one line per call, formatted once into one buffer and
// written with a single write(2), so that lines from many threads never
// interleave.
//
// Line layout: "2026-12-22 00:54:49.123456 INFO  driver [tid 1234] message\n".
// Destination: standard error, or the file named by VXLOG_FILE (appended to).
// Threshold: VXLOG_LEVEL, a level name (ALL, TRACE, DEBUG, INFO, WARN, ERROR,
// FATAL, OFF) or number 0 to 7; INFO by default.
#include "vxlog.h"
#include "vxlog_hook.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#define VXLOG_API extern "C" __attribute__((visibility("default")))

namespace {

const char* const kLevelNames[] = {"ALL", "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "OFF"};

struct Config {
    std::atomic<int> threshold{VXLOG_LEVEL_INFO};
    std::atomic<int> fd{STDERR_FILENO};
    std::atomic<bool> fdIsStream{false};  // pipe or socket: may be full or closed
};

Config g_config;
std::mutex g_configLock;  // one configuration at a time
std::mutex g_hookLock;
vxlog_hook_fn g_hook = nullptr;
void* g_hookUser = nullptr;
std::atomic<bool> g_hookSet{false};

int ParseLevel(const char* text) {
    if (text == nullptr || *text == '\0') return VXLOG_LEVEL_INFO;
    char* end = nullptr;
    long n = strtol(text, &end, 10);
    if (end != text && *end == '\0') return (n < 0) ? 0 : (n > 7 ? 7 : static_cast<int>(n));
    for (int i = 0; i < 8; ++i) {
        if (strcasecmp(text, kLevelNames[i]) == 0) return i;
    }
    return VXLOG_LEVEL_INFO;
}

bool IsStream(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

void Configure() {
    g_config.threshold = ParseLevel(getenv("VXLOG_LEVEL"));
    int fd = STDERR_FILENO;
    const char* path = getenv("VXLOG_FILE");
    if (path != nullptr && *path != '\0') {
        int opened = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (opened >= 0) fd = opened;
    }
    int old = g_config.fd.exchange(fd);
    if (old != STDERR_FILENO && old != fd) close(old);
    g_config.fdIsStream = IsStream(fd);
}

std::atomic<bool> g_configured{false};

// Configured on the first line. Not with std::call_once: that reaches the C++
// library's thread-local state, and this library keeps none of its own or of
// another's.
void EnsureConfigured() {
    if (g_configured.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(g_configLock);
    if (g_configured.load(std::memory_order_relaxed)) return;
    Configure();
    g_configured.store(true, std::memory_order_release);
}

// Writes without ever blocking on a full pipe and without dying of SIGPIPE on a
// closed one; a line that cannot be written is dropped. True when written whole.
bool WriteLine(const char* data, size_t len) {
    int fd = g_config.fd.load();
    if (!g_config.fdIsStream.load()) {
        return write(fd, data, len) == static_cast<ssize_t>(len);
    }
    struct pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0 || (p.revents & (POLLERR | POLLHUP))) return false;

    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    bool alreadyPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
    ssize_t r = write(fd, data, len);
    if (r < 0 && errno == EPIPE && !alreadyPending) {
        struct timespec zero = {0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    return r == static_cast<ssize_t>(len);
}

// The calling thread's id, asked of the kernel once per thread and kept as
// the thread's value of a POSIX thread-specific key, which the C library
// holds in its own record of the thread: no thread-local storage of this
// library, and no system call a line. A child of fork() forgets the value:
// its one thread is another thread than its parent's. Without a key (none
// left), the kernel is asked for every line.
pthread_once_t g_tidOnce = PTHREAD_ONCE_INIT;
pthread_key_t g_tidKey;
std::atomic<bool> g_tidKeyMade{false};

void MakeTidKey() {
    if (pthread_key_create(&g_tidKey, nullptr) != 0) return;
    g_tidKeyMade.store(true, std::memory_order_release);
    pthread_atfork(nullptr, nullptr, [] {
        if (g_tidKeyMade.load(std::memory_order_acquire)) pthread_setspecific(g_tidKey, nullptr);
    });
}

// The key goes with the library, when it is unloaded or the process ends.
struct TidKeyRelease {
    ~TidKeyRelease() {
        if (g_tidKeyMade.exchange(false)) pthread_key_delete(g_tidKey);
    }
} g_tidKeyRelease;

long ThreadId() {
    pthread_once(&g_tidOnce, MakeTidKey);
    if (!g_tidKeyMade.load(std::memory_order_acquire)) return static_cast<long>(syscall(SYS_gettid));
    const void* kept = pthread_getspecific(g_tidKey);
    if (kept != nullptr) return static_cast<long>(reinterpret_cast<intptr_t>(kept));
    const long tid = static_cast<long>(syscall(SYS_gettid));
    pthread_setspecific(g_tidKey, reinterpret_cast<void*>(static_cast<intptr_t>(tid)));
    return tid;
}

// "YYYY-MM-DD HH:MM:SS" of the second last written, shared by every thread, so
// that the local time is worked out about once a second, not once a line. A
// sequence count, odd while a writer changes the text, tells a reader that
// its copy is whole: it compares the count before and after. The text is kept
// in atomic words, which makes the copy a few loads and no lock. The words
// are written with release and read with acquire, so that a reader that sees
// a new word sees the odd count before it, and its second look at the count
// comes after its copy.
const size_t kSecondTextMax = 64;  // any year, as snprintf writes it
const size_t kCachedWords = 3;     // 24 bytes: the text of a four-digit year and its terminator
struct SecondCache {
    std::atomic<unsigned> sequence{0};
    std::atomic<long long> second{LLONG_MIN};  // none yet
    std::atomic<uint64_t> words[kCachedWords] = {};
};
SecondCache g_second;

bool CachedSecondText(long long sec, char* out) {
    const unsigned before = g_second.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0 || g_second.second.load(std::memory_order_acquire) != sec) return false;
    uint64_t words[kCachedWords];
    for (size_t i = 0; i < kCachedWords; ++i) words[i] = g_second.words[i].load(std::memory_order_acquire);
    if (g_second.sequence.load(std::memory_order_relaxed) != before) return false;
    memcpy(out, words, sizeof words);
    return true;
}

// Keeps the text of a second, unless it is too long or another thread is
// keeping one just now.
void CacheSecondText(long long sec, const char* text, size_t len) {
    uint64_t words[kCachedWords] = {};
    if (len >= sizeof words) return;
    memcpy(words, text, len);
    unsigned count = g_second.sequence.load(std::memory_order_relaxed);
    if ((count & 1) != 0 || !g_second.sequence.compare_exchange_strong(count, count + 1, std::memory_order_acquire))
        return;
    for (size_t i = 0; i < kCachedWords; ++i) g_second.words[i].store(words[i], std::memory_order_release);
    g_second.second.store(sec, std::memory_order_release);
    g_second.sequence.store(count + 2, std::memory_order_release);
}

// Writes the second's text into out (kSecondTextMax bytes).
void SecondText(time_t sec, char* out) {
    if (CachedSecondText(static_cast<long long>(sec), out)) return;
    struct tm tmv;
    localtime_r(&sec, &tmv);
    int n = snprintf(out, kSecondTextMax, "%04d-%02d-%02d %02d:%02d:%02d", tmv.tm_year + 1900, tmv.tm_mon + 1,
                     tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    if (n > 0) CacheSecondText(static_cast<long long>(sec), out, static_cast<size_t>(n));
}

// Longest prefix: time stamp, level, module and thread id.
const size_t kPrefixMax = 160;
// A line of usual size, the hex dumps of a frame among them, is built here.
const size_t kStackLine = 8192;

// Writes the line's prefix into out (kPrefixMax bytes); returns its length.
size_t FormatPrefix(char* out, int lvl, const char* mod) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    char second[kSecondTextMax];
    SecondText(tv.tv_sec, second);
    int p = snprintf(out, kPrefixMax, "%s.%06ld %-5s %s [tid %ld] ", second, static_cast<long>(tv.tv_usec),
                     kLevelNames[lvl], mod, ThreadId());
    if (p < 0) return 0;
    return static_cast<size_t>(p) >= kPrefixMax ? kPrefixMax - 1 : static_cast<size_t>(p);
}

}  // namespace

VXLOG_API int vxlog_format(VXLOG_LEVEL level, const char* module, const char* format, ...) {
    EnsureConfigured();
    if (format == nullptr) return -1;
    int lvl = static_cast<int>(level);
    if (lvl < 0 || lvl > 7) lvl = VXLOG_LEVEL_INFO;
    bool wanted = lvl >= g_config.threshold.load() && lvl != VXLOG_LEVEL_OFF;
    bool hooked = g_hookSet.load(std::memory_order_acquire);
    if (!wanted && !hooked) return 0;

    int saved = errno;  // callers log strerror(errno) after this call too
    const char* mod = module != nullptr ? module : "";

    // The prefix and the message go into one buffer, formatted once; only a
    // line longer than the stack buffer is formatted a second time, into a
    // block of its exact size.
    char stackLine[kStackLine];
    char* line = stackLine;
    const size_t p = wanted ? FormatPrefix(line, lvl, mod) : 0;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(line + p, sizeof stackLine - p, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        errno = saved;
        return -1;
    }
    size_t len = static_cast<size_t>(n);
    if (len >= sizeof stackLine - p) {
        char* big = static_cast<char*>(malloc(p + len + 1));
        if (big != nullptr) {
            memcpy(big, stackLine, p);
            vsnprintf(big + p, len + 1, format, again);
            line = big;
        } else {
            len = sizeof stackLine - p - 1;  // keep the truncated text
        }
    }
    va_end(again);

    if (hooked) {
        std::lock_guard<std::mutex> guard(g_hookLock);
        if (g_hook != nullptr) g_hook(static_cast<VXLOG_LEVEL>(lvl), mod, line + p, g_hookUser);
    }

    int written = 0;
    if (wanted) {
        line[p + len] = '\n';  // in place of the terminator
        const size_t total = p + len + 1;
        written = WriteLine(line, total) ? static_cast<int>(total) : -1;
    }
    if (line != stackLine) free(line);
    errno = saved;
    return written;
}

VXLOG_API void vxlog_set_hook(vxlog_hook_fn fn, void* user) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = fn;
    g_hookUser = user;
    g_hookSet.store(fn != nullptr, std::memory_order_release);
}

VXLOG_API void vxlog_reconfigure(void) {
    std::lock_guard<std::mutex> guard(g_configLock);
    Configure();
    g_configured.store(true, std::memory_order_release);
}

// Scale: 1000 connected idle devices, against 1000 bare threads that poll
// (wake every 500 ms, test a flag, sleep again), as an idle device's flush
// thread once did.
//
// Each arm runs in a child process of its own, both at the same time, so that
// they see the same machine. An arm reads its resident memory (VmRSS of
// /proc/self/status) before it starts its devices or threads and again once
// all of them run; then, on a common signal, it measures its process CPU time
// (getrusage) over the same wall-clock windows, one after the other.
//
// Device arm: the plugin loaded with dlopen; every device is connected to a
// loopback target of its own in 127.0.13.0/24 and up. With an empty queue a
// connected device sends nothing, so no screen listens and no packet goes out.
// At the end it times the DisConnect and DestroyInstance of every device, one
// after the other on one thread.
//
// With --wave N the devices are connected to four fast stand-in screens on
// 127.0.14.10 to .13 instead, shared by all of them, and after the windows
// each device is handed one typical document, N devices at a time: the next
// N get theirs once the screens have the frames of the last. Timed from the
// first document to the last frame, bounded by 60 s per wave; the resident
// memory is read again after the last. --threads sets the number of bare
// threads (default: as many as devices): a host's pid_max (32768 by default)
// leaves no room for 30,000 of each at once.
//
//   bench_scale [--devices N] [--threads N] [--window SECONDS] [--windows W] [--wave N]
//                                                    prints one JSON object
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_documents.h"
#include "fast_screen.h"
#include "harness_io.h"
#include "hosted_device.h"

namespace {

struct Options {
    int devices = 1000;
    int threads = -1;  // as many as devices
    double window = 5.0;
    int windows = 3;
    int wave = 0;  // 0: no documents
};

const char* const kScreens[] = {"127.0.14.10", "127.0.14.11", "127.0.14.12", "127.0.14.13"};

// A value of /proc/self/status in kB, -1 when absent.
long StatusValue(const char* key) {
    FILE* f = fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long value = -1;
    const size_t keyLen = strlen(key);
    while (fgets(line, sizeof line, f) != nullptr) {
        if (strncmp(line, key, keyLen) == 0 && line[keyLen] == ':') {
            value = strtol(line + keyLen + 1, nullptr, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

double CpuSeconds() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double WallSeconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// What one arm measured.
struct Measure {
    long rssBeforeKiB = 0;
    long rssRunningKiB = 0;
    long rssAfterKiB = 0;
    long threads = 0;
    std::vector<double> wallSeconds;  // one per window
    std::vector<double> cpuSeconds;
};

// The parent's two pipes to one arm.
struct Channel {
    int toParent[2] = {-1, -1};
    int toChild[2] = {-1, -1};
};

bool WriteText(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// Tells the parent that the arm runs, waits for the signal and measures the windows.
bool Window(const Channel& ch, const Options& opt, Measure& m) {
    m.rssRunningKiB = StatusValue("VmRSS");
    m.threads = StatusValue("Threads");
    if (!WriteText(ch.toParent[1], "ready\n")) return false;
    if (ReadLine(ch.toChild[0]) != "go") return false;
    for (int w = 0; w < opt.windows; ++w) {
        const double wall0 = WallSeconds();
        const double cpu0 = CpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(opt.window));
        m.cpuSeconds.push_back(CpuSeconds() - cpu0);
        m.wallSeconds.push_back(WallSeconds() - wall0);
    }
    m.rssAfterKiB = StatusValue("VmRSS");
    return true;
}

std::string Report(const char* arm, const Measure& m, int n, const std::string& extra = std::string()) {
    char text[512];
    snprintf(text, sizeof text,
             "{\"arm\": \"%s\", \"count\": %d, \"threads\": %ld, \"rss_before_kib\": %ld, "
             "\"rss_running_kib\": %ld, \"rss_after_kib\": %ld, ",
             arm, n, m.threads, m.rssBeforeKiB, m.rssRunningKiB, m.rssAfterKiB);
    return text + std::string("\"wall_s\": ") + bench::JsonNumbers(m.wallSeconds, "%.6f") +
           ", \"cpu_s\": " + bench::JsonNumbers(m.cpuSeconds, "%.6f") + extra + "}\n";
}

std::string AddressOf(int i, const Options& opt) {
    if (opt.wave > 0) return kScreens[i % 4];
    return "127.0." + std::to_string(13 + i / 250) + "." + std::to_string(1 + i % 250);
}

// One document to each device, opt.wave devices at a time; the seconds from
// the first to the last frame, or a negative number on failure.
double Documents(std::vector<std::unique_ptr<host::HostedDevice>>& devices, const Options& opt) {
    bench::FastScreen screen(std::vector<std::string>(std::begin(kScreens), std::end(kScreens)));
    if (!screen.Start()) {
        fprintf(stderr, "bench_scale: %s\n", screen.LastError().c_str());
        return -1;
    }
    const std::string doc = bench::TypicalDocument("trt8");
    const double start = WallSeconds();
    size_t handed = 0;
    while (handed < devices.size()) {
        const size_t end = std::min(devices.size(), handed + static_cast<size_t>(opt.wave));
        for (; handed < end; ++handed) {
            if (devices[handed]->SetRemoteConfig(doc) != 0) {
                fprintf(stderr, "bench_scale: a document was refused\n");
                return -1;
            }
        }
        if (!screen.WaitForFrames(handed, std::chrono::seconds(60))) {
            fprintf(stderr, "bench_scale: the screens got %zu of %zu frames\n", screen.Count(), handed);
            return -1;
        }
    }
    const double seconds = WallSeconds() - start;
    screen.Stop();
    return seconds;
}

int DeviceArm(const Channel& ch, const Options& opt) {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    if (!plugin.Loaded() || plugin.Table()->Init() != 0) {
        fprintf(stderr, "bench_scale: the plugin does not load: %s\n", plugin.Error().c_str());
        return 1;
    }
    Measure m;
    m.rssBeforeKiB = StatusValue("VmRSS");
    std::vector<std::unique_ptr<host::HostedDevice>> devices;
    for (int i = 0; i < opt.devices; ++i) {
        devices.emplace_back(new host::HostedDevice(plugin));
        if (devices.back()->handle == nullptr ||
            devices.back()->Connect("CONNECT=TCP/IP;Target=" + AddressOf(i, opt) + ";Port=10000;") != 0) {
            fprintf(stderr, "bench_scale: device %d does not connect\n", i);
            return 1;
        }
    }
    // Every flush thread has started and polled at least once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (!Window(ch, opt, m)) return 1;

    double documentSeconds = 0;
    long rssDocumentsKiB = 0;
    if (opt.wave > 0) {
        documentSeconds = Documents(devices, opt);
        if (documentSeconds < 0) return 1;
        rssDocumentsKiB = StatusValue("VmRSS");
    }

    // Every idle device stopped and destroyed, one after the other.
    const double stop0 = WallSeconds();
    for (std::unique_ptr<host::HostedDevice>& d : devices) {
        if (d->DisConnect() != 0 || d->Destroy() != 0) {
            fprintf(stderr, "bench_scale: a device does not stop\n");
            return 1;
        }
    }
    const double stopSeconds = WallSeconds() - stop0;
    devices.clear();
    char extra[192];
    snprintf(extra, sizeof extra, ", \"stop_s\": %.6f, \"wave\": %d, \"documents_s\": %.6f, \"rss_documents_kib\": %ld",
             stopSeconds, opt.wave, documentSeconds, rssDocumentsKiB);
    WriteText(ch.toParent[1], Report("devices", m, opt.devices, extra));
    plugin.Table()->Uninit();
    return 0;
}

int ThreadArm(const Channel& ch, const Options& opt) {
    Measure m;
    m.rssBeforeKiB = StatusValue("VmRSS");
    std::atomic<bool> run(true);
    std::vector<std::thread> threads;
    for (int i = 0; i < opt.threads; ++i) {
        threads.emplace_back([&run] {
            while (run.load()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (!Window(ch, opt, m)) return 1;
    WriteText(ch.toParent[1], Report("threads", m, opt.threads));
    run = false;
    for (std::thread& t : threads) t.join();
    return 0;
}

// The parent's ends of the arms started so far; a later child closes them.
std::vector<int> g_parentEnds;

pid_t StartArm(Channel& ch, int (*arm)(const Channel&, const Options&), const Options& opt) {
    if (pipe(ch.toParent) != 0 || pipe(ch.toChild) != 0) return -1;
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        for (int fd : g_parentEnds) close(fd);
        close(ch.toParent[0]);
        close(ch.toChild[1]);
        _exit(arm(ch, opt));
    }
    close(ch.toParent[1]);
    close(ch.toChild[0]);
    g_parentEnds.push_back(ch.toParent[0]);
    g_parentEnds.push_back(ch.toChild[1]);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!bench::ReadOptions(argc, argv, "[--devices N] [--threads N] [--window SECONDS] [--windows W] [--wave N]",
                            {{"--devices", &opt.devices, nullptr, 1},
                             {"--threads", &opt.threads, nullptr, 1},
                             {"--window", nullptr, &opt.window, 0},
                             {"--windows", &opt.windows, nullptr, 1},
                             {"--wave", &opt.wave, nullptr, 1}})) {
        return 2;
    }
    if (opt.threads < 0) opt.threads = opt.devices;
    struct rlimit r;
    if (getrlimit(RLIMIT_NPROC, &r) == 0 && r.rlim_cur != RLIM_INFINITY &&
        r.rlim_cur < static_cast<rlim_t>(opt.devices + opt.threads + 300)) {
        fprintf(stderr, "bench_scale: the thread limit (ulimit -u %lu) is too low for %d devices\n",
                static_cast<unsigned long>(r.rlim_cur), opt.devices);
        return 1;
    }

    Channel devices, threads;
    pid_t pids[2] = {StartArm(devices, DeviceArm, opt), StartArm(threads, ThreadArm, opt)};
    if (pids[0] < 0 || pids[1] < 0) {
        fprintf(stderr, "bench_scale: cannot start the arms\n");
        return 1;
    }
    // Both arms run their window at the same time.
    bool ok = ReadLine(devices.toParent[0]) == "ready" && ReadLine(threads.toParent[0]) == "ready";
    if (ok) ok = WriteText(devices.toChild[1], "go\n") && WriteText(threads.toChild[1], "go\n");
    std::string resultDevices = ok ? ReadLine(devices.toParent[0]) : std::string();
    std::string resultThreads = ok ? ReadLine(threads.toParent[0]) : std::string();
    close(devices.toChild[1]);
    close(threads.toChild[1]);
    int failed = 0;
    for (pid_t pid : pids) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    if (!ok || failed != 0 || resultDevices.empty() || resultThreads.empty()) {
        fprintf(stderr, "bench_scale: an arm failed\n");
        return 1;
    }
    const char* level = getenv("VXLOG_LEVEL");
    printf("{\"log_level\": \"%s\", \"window_s\": %.1f, \"windows\": %d, \"scale\": [%s, %s]}\n",
           level != nullptr ? level : "INFO", opt.window, opt.windows, resultDevices.c_str(), resultThreads.c_str());
    return 0;
}

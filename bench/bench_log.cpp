// ledctl log on a host's log of more than a gigabyte, against grep -c on the
// same file, the anchor of reading the file at all.
//
//   bench_log SEED LEDCTL [--megabytes N] [--rounds N] [--keep PATH]
//
// SEED is a log the plugin wrote at INFO (tools/bench.sh makes it: ledctl
// show hands the examples and a refused document to an emulated screen and
// to an address where nothing listens). Its records are written again and
// again into a file in a folder under /tmp (or at PATH, left there with
// --keep), each round with the screens' addresses (from a pool of 1000), the
// threads and the times of its own, up to N megabytes (1100 by default).
// Then, in each round (5 by default), one after the other: ledctl log FILE
// (its journeys as text), grep -c SendTextToLedByNet FILE, ledctl log FILE
// --json, and grep -c again; each one's wall time and peak resident memory
// (ru_maxrss of the child) are taken, and each ledctl run's time is set
// against the grep right after it. ledctl's output goes to /dev/null, grep's
// count to a file. The generation is not measured. Prints one JSON object,
// and on standard error the figures beside their goals (the text at most 4x
// grep -c, --json at most 8x, by the median of the rounds).
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness_io.h"

namespace {

struct SeedRecord {
    int64_t offsetUs = 0;  // from the seed's first record
    long thread = 0;
    std::string level, module;        // as the head writes them ("INFO ", "driver")
    std::vector<std::string> pieces;  // the message cut at each screen address
    std::vector<int> addresses;       // which address goes after each piece but the last
};

int64_t Micros(const std::string& t) {
    struct tm tmv = {};
    tmv.tm_year = atoi(t.substr(0, 4).c_str()) - 1900;
    tmv.tm_mon = atoi(t.substr(5, 2).c_str()) - 1;
    tmv.tm_mday = atoi(t.substr(8, 2).c_str());
    tmv.tm_hour = atoi(t.substr(11, 2).c_str());
    tmv.tm_min = atoi(t.substr(14, 2).c_str());
    tmv.tm_sec = atoi(t.substr(17, 2).c_str());
    return static_cast<int64_t>(timegm(&tmv)) * 1000000 + atol(t.substr(20, 6).c_str());
}

bool IsHead(const std::string& line) {
    return line.size() > 27 && line[4] == '-' && line[7] == '-' && line[10] == ' ' && line[13] == ':' &&
           line[19] == '.' && line[26] == ' ';
}

// The seed's records, and the screen addresses they name.
bool ReadSeed(const std::string& path, std::vector<SeedRecord>& records, std::vector<std::string>& addresses) {
    std::ifstream in(path);
    std::string line;
    std::vector<std::pair<std::string, std::string>> raw;  // head, message
    while (std::getline(in, line)) {
        if (IsHead(line)) {
            raw.emplace_back(line, std::string());
        } else if (!raw.empty()) {
            raw.back().first += "\n" + line;
        }
    }
    if (raw.empty()) return false;
    // The screens: every "Device[ADDR]" with an address in it.
    for (const auto& r : raw) {
        for (size_t at = r.first.find("Device[127."); at != std::string::npos;
             at = r.first.find("Device[127.", at + 1)) {
            const size_t end = r.first.find(']', at);
            const std::string addr = r.first.substr(at + 7, end - at - 7);
            if (std::find(addresses.begin(), addresses.end(), addr) == addresses.end()) addresses.push_back(addr);
        }
    }
    const int64_t start = Micros(raw.front().first.substr(0, 26));
    for (const auto& r : raw) {
        const std::string& text = r.first;
        SeedRecord s;
        s.offsetUs = Micros(text.substr(0, 26)) - start;
        std::istringstream head(text.substr(27));
        std::string tid;
        head >> s.level >> s.module >> tid >> tid;
        s.thread = atol(tid.c_str());
        const size_t msg = text.find("] ", text.find("[tid ")) + 2;
        std::string message = text.substr(msg);
        // Cut at each address, the longest first so that one is no prefix of another.
        for (;;) {
            size_t best = std::string::npos;
            int which = -1;
            for (size_t i = 0; i < addresses.size(); ++i) {
                const size_t at = message.find(addresses[i]);
                if (at != std::string::npos &&
                    (at < best || (at == best && addresses[i].size() > addresses[which].size()))) {
                    best = at;
                    which = static_cast<int>(i);
                }
            }
            if (which < 0) break;
            s.pieces.push_back(message.substr(0, best));
            s.addresses.push_back(which);
            message = message.substr(best + addresses[which].size());
        }
        s.pieces.push_back(message);
        records.push_back(std::move(s));
    }
    return true;
}

// Writes rounds of the seed until the file holds megabytes; the documents written.
size_t Generate(const std::vector<SeedRecord>& seed, size_t screens, const std::string& path, double megabytes,
                size_t& bytes, size_t& records) {
    FILE* out = fopen(path.c_str(), "w");
    if (out == nullptr) return 0;
    setvbuf(out, nullptr, _IOFBF, 1 << 20);
    const int64_t span = seed.back().offsetUs + 1000;
    int64_t base = Micros("2026-12-01 06:00:00.000000");
    size_t documents = 0;
    bytes = records = 0;
    const double limit = megabytes * 1e6;
    for (size_t round = 0; static_cast<double>(bytes) < limit; ++round) {
        // This round's screens: addresses of a pool of 1000.
        std::vector<std::string> addr(screens);
        for (size_t i = 0; i < screens; ++i) {
            const size_t n = (round * screens + i) % 1000;
            addr[i] = "127.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
        }
        for (const SeedRecord& r : seed) {
            const int64_t t = base + r.offsetUs;
            const time_t sec = static_cast<time_t>(t / 1000000);
            struct tm tmv;
            gmtime_r(&sec, &tmv);
            char head[160];
            const int n = snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%06ld %-5s %s [tid %ld] ",
                                   tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec,
                                   static_cast<long>(t % 1000000), r.level.c_str(), r.module.c_str(),
                                   r.thread + static_cast<long>(round % 100000) * 16);
            fwrite(head, 1, static_cast<size_t>(n), out);
            bytes += static_cast<size_t>(n);
            for (size_t i = 0; i < r.pieces.size(); ++i) {
                fwrite(r.pieces[i].data(), 1, r.pieces[i].size(), out);
                bytes += r.pieces[i].size();
                if (i < r.addresses.size()) {
                    const std::string& a = addr[static_cast<size_t>(r.addresses[i])];
                    fwrite(a.data(), 1, a.size(), out);
                    bytes += a.size();
                }
            }
            fputc('\n', out);
            ++bytes;
            ++records;
            if (r.pieces.front().find("SetRemoteConfig data is[") != std::string::npos ||
                (r.pieces.size() > 1 && r.pieces[1].find("] SetRemoteConfig data is[") == 0)) {
                ++documents;
            }
        }
        base += span;
    }
    fclose(out);
    return documents;
}

struct Run {
    double seconds = 0;
    long maxrssKib = 0;
    int status = -1;
};

// Runs argv with its standard output to the file output, its standard error to /dev/null.
Run Measure(const std::vector<std::string>& args, const std::string& output) {
    Run r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.maxrssKib = usage.ru_maxrss;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One arm of the rounds: ledctl log with its arguments, and the grep after it.
struct Arm {
    std::vector<double> seconds, grepSeconds, ratios, maxrssKib, grepMaxrssKib;
    int status = -1, grepStatus = -1;
};

// "ledctl log (text): 3.1x grep -c ... goal <= 4x: met"
void TellGoal(const char* name, const Arm& a, double goal) {
    const double ratio = Median(a.ratios);
    fprintf(stderr,
            "bench_log: %-22s %.2f s against grep -c %.2f s: %.1fx (median of %zu rounds, %.1fx-%.1fx), "
            "goal <= %.0fx: %s; peak memory %.1f MiB\n",
            name, Median(a.seconds), Median(a.grepSeconds), ratio, a.ratios.size(),
            *std::min_element(a.ratios.begin(), a.ratios.end()), *std::max_element(a.ratios.begin(), a.ratios.end()),
            goal, ratio <= goal ? "met" : "MISSED", *std::max_element(a.maxrssKib.begin(), a.maxrssKib.end()) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "SEED LEDCTL [--megabytes N] [--rounds N] [--keep PATH]";
    if (argc < 3) {
        fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        return 2;
    }
    const std::string seedPath = argv[1], ledctl = argv[2];
    int megabytes = 1100, rounds = 5;
    std::string keep;  // the log's path, left there afterwards
    std::vector<char*> numeric = {argv[0]};
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = argv[++i];
        } else {
            numeric.push_back(argv[i]);
        }
    }
    if (!bench::ReadOptions(static_cast<int>(numeric.size()), numeric.data(), usage,
                            {{"--megabytes", &megabytes, nullptr, 1}, {"--rounds", &rounds, nullptr, 1}})) {
        return 2;
    }
    std::vector<SeedRecord> seed;
    std::vector<std::string> screens;
    if (!ReadSeed(seedPath, seed, screens) || screens.empty()) {
        fprintf(stderr, "bench_log: %s holds no log of the plugin's sends\n", seedPath.c_str());
        return 1;
    }
    char dir[] = "/tmp/bench-log-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        perror("bench_log: mkdtemp");
        return 1;
    }
    const std::string file = keep.empty() ? std::string(dir) + "/host.log" : keep;
    const std::string count = std::string(dir) + "/count.txt";
    size_t bytes = 0, records = 0;
    const size_t documents = Generate(seed, screens.size(), file, megabytes, bytes, records);

    // Not to /dev/null: GNU grep then stops at the first match, as -q does.
    const std::vector<std::string> grep = {"grep", "-c", "SendTextToLedByNet", file};
    Arm text, json;
    for (int i = 0; i < rounds; ++i) {
        for (Arm* arm : {&text, &json}) {
            std::vector<std::string> args = {ledctl, "log", file};
            if (arm == &json) args.push_back("--json");
            const Run l = Measure(args, "/dev/null");
            const Run g = Measure(grep, count);
            arm->seconds.push_back(l.seconds);
            arm->grepSeconds.push_back(g.seconds);
            arm->ratios.push_back(l.seconds / g.seconds);
            arm->maxrssKib.push_back(static_cast<double>(l.maxrssKib));
            arm->grepMaxrssKib.push_back(static_cast<double>(g.maxrssKib));
            arm->status = l.status;
            arm->grepStatus = g.status;
        }
    }
    if (keep.empty()) remove(file.c_str());
    remove(count.c_str());
    rmdir(dir);
    // ledctl_*, grep_* and ratio: the --json arm; text_*: the text arm.
    std::vector<double> rss, grepRss;
    for (size_t i = 0; i < json.maxrssKib.size(); ++i) {
        rss.push_back(std::max(json.maxrssKib[i], text.maxrssKib[i]));
        grepRss.push_back(std::max(json.grepMaxrssKib[i], text.grepMaxrssKib[i]));
    }
    printf(
        "{\"log\":{\"bytes\":%zu,\"records\":%zu,\"documents\":%zu,\"screens_per_round\":%zu,"
        "\"ledctl_status\":%d,\"grep_status\":%d,\"ledctl_s\":%s,\"grep_s\":%s,\"ratio\":%s,"
        "\"ledctl_maxrss_kib\":%s,\"grep_maxrss_kib\":%s,\"json_maxrss_kib\":%s,"
        "\"text_status\":%d,\"text_s\":%s,\"text_grep_s\":%s,\"text_ratio\":%s,\"text_maxrss_kib\":%s,"
        "\"text_goal\":4,\"json_goal\":8}}\n",
        bytes, records, documents, screens.size(), json.status, json.grepStatus,
        bench::JsonNumbers(json.seconds, "%.3f").c_str(), bench::JsonNumbers(json.grepSeconds, "%.3f").c_str(),
        bench::JsonNumbers(json.ratios, "%.3f").c_str(), bench::JsonNumbers(rss, "%.0f").c_str(),
        bench::JsonNumbers(grepRss, "%.0f").c_str(), bench::JsonNumbers(json.maxrssKib, "%.0f").c_str(), text.status,
        bench::JsonNumbers(text.seconds, "%.3f").c_str(), bench::JsonNumbers(text.grepSeconds, "%.3f").c_str(),
        bench::JsonNumbers(text.ratios, "%.3f").c_str(), bench::JsonNumbers(text.maxrssKib, "%.0f").c_str());
    fflush(stdout);
    fprintf(stderr, "bench_log: %.2f GB, %zu records, %zu documents; grep -c: peak memory %.1f MiB\n", bytes / 1e9,
            records, documents, *std::max_element(grepRss.begin(), grepRss.end()) / 1024.0);
    TellGoal("ledctl log (text):", text, 4);
    TellGoal("ledctl log --json:", json, 8);
    return json.status == 127 || text.status == 127 || json.grepStatus == 127 ? 1 : 0;
}

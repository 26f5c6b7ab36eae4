// watch: sends a display document each time a .json file of a folder is
// written (closed after writing, or moved in, as editors save), with the
// check's diagnostics first, until SIGINT or SIGTERM.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

#include "command_setup.h"
#include "commands.h"
#include "document_check.h"
#include "exit_codes.h"
#include "json_line.h"
#include "screen_fleet.h"
#include "send_report.h"
#include "stop_signals.h"

namespace ledctl {
namespace {

// Carries a stop signal into the poll loop: OnStop writes to [1], RunWatch polls [0]. It is global
// because a signal handler receives nothing but the signal number.
int g_stopPipe[2] = {-1, -1};

// Does nothing but write(), which is allowed in a signal handler. The byte stays in the pipe, so a
// signal that comes while a document is being sent is still seen at the next poll.
void OnStop(int) {
    const char b = 1;
    const ssize_t ignored = write(g_stopPipe[1], &b, 1);
    (void)ignored;
}

bool InstallStop(std::string& error) {
    // The pipe comes before the handler, which would otherwise write to descriptor -1 and lose the
    // signal.
    if (pipe(g_stopPipe) != 0) {
        error = strerror(errno);
        return false;
    }
    cli::OnStopSignals(OnStop);
    return true;
}

// A file the folder's events are about: *.json, not hidden (editors keep
// their lock and swap files hidden).
bool Watched(const std::string& name) {
    // The length test comes first: for a shorter name size() - 5 would wrap round and compare
    // would throw. "a.json" passes; "a.JSON" does not, as case counts.
    return name.size() > 5 && name[0] != '.' && name.compare(name.size() - 5, 5, ".json") == 0;
}

// The object of one file written (watch --json): its diagnostics and its
// sends in the order of the targets; reason says why it could not be read.
Json::Value EventJson(const std::string& path, const std::string& reason, const CheckResult& check,
                      std::vector<SendRecord> sends, const std::vector<std::string>& targets) {
    Json::Value o(Json::objectValue);
    o["document"] = path;
    o["reason"] = reason.empty() ? Json::Value() : Json::Value(reason);
    o["errors"] = static_cast<Json::UInt64>(check.Errors());
    o["warnings"] = static_cast<Json::UInt64>(check.Warnings());
    Json::Value diagnostics(Json::arrayValue);
    for (const Diagnostic& d : check.diagnostics) diagnostics.append(DiagnosticJson(d));
    o["diagnostics"] = diagnostics;
    // The sends come in the order the screens' threads finished. Each is ranked by where its
    // target first stands in the list, so for targets A, B the sends B, A are told as A, B.
    const auto place = [&targets](const SendRecord& s) { return std::find(targets.begin(), targets.end(), s.target); };
    std::stable_sort(sends.begin(), sends.end(),
                     [&place](const SendRecord& a, const SendRecord& b) { return place(a) < place(b); });
    Json::Value list(Json::arrayValue);
    for (const SendRecord& s : sends) list.append(SendJson(s, &check));
    o["sends"] = list;
    return o;
}

// Turns folder events into file names, and each name into sends. It holds references, so the
// options and the fleet must outlive it.
class Watcher {
public:
    Watcher(const CtlOptions& o, ScreenFleet& fleet) : m_options(o), m_fleet(fleet) {}

    // The changed files of one read of the events, each once, in order;
    // false when the folder is gone.
    bool Changed(int fd, std::vector<std::string>& names) const;
    void Send(const std::string& path);

private:
    const CtlOptions& m_options;
    ScreenFleet& m_fleet;
};

bool Watcher::Changed(int fd, std::vector<std::string>& names) const {
    // Aligned because the bytes are read in place as inotify_event structures.
    alignas(struct inotify_event) char buf[8192];
    const ssize_t n = read(fd, buf, sizeof buf);
    // An interrupted or empty-handed read is no change: names stays empty and the caller polls
    // again.
    if (n <= 0) return errno == EINTR || errno == EAGAIN;
    for (ssize_t at = 0; at < n;) {
        const struct inotify_event* e = reinterpret_cast<const struct inotify_event*>(buf + at);
        // Events vary in length: a fixed header, then len bytes of padded name. With a 16-byte
        // header and a len of 16 the next event starts 32 bytes on.
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
        // The kernel sends IN_IGNORED when the watch is removed, though the mask never asks for
        // it.
        if ((e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) return false;
        if (e->len == 0) continue;
        const std::string name = e->name;
        if (Watched(name) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return true;
}

// Reads the file afresh, so what goes out is its content now, not at the time of the event. A file
// that cannot be read is reported and the watch goes on; the check's errors do not hold back the
// send.
void Watcher::Send(const std::string& path) {
    Document doc;
    std::string error;
    if (!ReadDocument(path, doc, error)) {
        std::cerr << "ledctl: " << CannotRead(path, error) << std::endl;
        if (m_options.json)
            std::cout << JsonLine(EventJson(path, error, CheckResult(), {}, m_options.targets)) << std::endl;
        return;
    }
    const CheckResult check = CheckDocument(doc.text);
    // Under --json standard output carries just the JSON objects, one a line; the text for people
    // moves to standard error.
    std::ostream& lines = m_options.json ? std::cerr : std::cout;
    for (const Diagnostic& d : check.diagnostics) lines << FormatDiagnostic(path, d) << "\n";
    SendReport report(false, m_options.waitSeconds, lines, std::cerr);
    std::mutex lock;
    std::vector<SendRecord> sends;
    m_fleet.ForEach([&](TargetSender& screen) {
        const SendRecord sent = screen.Send(doc, m_options.waitSeconds);
        report.Add(sent, &check);
        // The callback runs on the screens' own threads, which share this vector.
        std::lock_guard<std::mutex> guard(lock);
        sends.push_back(sent);
    });
    if (m_options.json)
        std::cout << JsonLine(EventJson(path, std::string(), check, sends, m_options.targets)) << std::endl;
}

std::string Listed(const std::vector<std::string>& targets) {
    std::string s;
    for (size_t i = 0; i < targets.size(); ++i) s += (i == 0 ? "" : ", ") + targets[i];
    return s;
}

}  // namespace

int RunWatch(host::PluginLibrary& plugin, const CtlOptions& o) {
    // "in//" becomes "in", so that joined paths have one slash; "/" alone is kept.
    std::string dir = o.operands.front();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st;
    const int found = stat(dir.c_str(), &st);
    if (found != 0 || !S_ISDIR(st.st_mode)) {
        // errno means something only when stat failed; for a path that exists but is no folder the
        // reason is given as ENOTDIR.
        std::cerr << "ledctl: cannot watch " << dir << ": " << strerror(found != 0 ? errno : ENOTDIR) << "\n";
        return kExitFile;
    }
    // The watch starts before the plugin and the screens are set up: files written meanwhile queue
    // in the kernel and are sent once the loop runs.
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 ||
        inotify_add_watch(fd, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
        std::cerr << "ledctl: cannot watch " << dir << ": " << strerror(errno) << "\n";
        if (fd >= 0) close(fd);
        return kExitFile;
    }
    const int prepared = PreparePlugin(plugin);
    std::string error;
    // InstallStop is not reached when the plugin failed, so error is printed just for a failure of
    // its own.
    if (prepared != kExitOk || !InstallStop(error)) {
        if (prepared == kExitOk) std::cerr << "ledctl: " << error << "\n";
        close(fd);
        return prepared != kExitOk ? prepared : kExitPlugin;
    }
    DeliveryLog log;
    ScreenFleet fleet(plugin, log, o.targets, o.port);
    if (!fleet.Open(error)) {
        std::cerr << "ledctl: " << error << "\n";
        close(fd);
        return kExitPlugin;
    }
    Watcher watcher(o, fleet);
    std::ostream& lines = o.json ? std::cerr : std::cout;
    lines << "watching " << dir << ": each .json file written there goes to " << Listed(o.targets) << "; Ctrl-C stops"
          << std::endl;
    int status = kExitOk;
    for (;;) {
        struct pollfd fds[2] = {{g_stopPipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
        // A stop signal can itself interrupt poll; going round again finds its byte in the pipe.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the folder, so a stop wins over file events still waiting.
        if ((fds[0].revents & POLLIN) != 0) break;
        std::vector<std::string> names;
        if (!watcher.Changed(fd, names)) {
            std::cerr << "ledctl: " << dir << " is gone" << std::endl;
            status = kExitFile;
            break;
        }
        // One file at a time, each to all the screens; events that come during a send wait for the
        // next read.
        for (const std::string& name : names) watcher.Send(dir + "/" + name);
    }
    // Reached by a stop and by a lost folder alike, so the screens are closed either way; only
    // status tells them apart.
    fleet.ForEach([](TargetSender& screen) { screen.Close(); });
    close(fd);
    lines << "stopped watching " << dir << std::endl;
    return status;
}

}  // namespace ledctl

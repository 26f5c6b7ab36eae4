// watch: sends a display document each time a .json file of a folder is
// written (closed after writing, or moved in, as editors save), with the
// check's diagnostics first, until SIGINT or SIGTERM.
//
// The folder's events are read all at once each time some are there, so a
// file written many times while a send is in progress goes out once. When
// more events come than the system keeps (its queue overflows and the rest
// are lost), the folder is scanned again: each file that changed since it was
// last sent, or since watch started for one never sent, goes out. For that,
// watch keeps of each file what it was when it was last sent or found: its
// stat (inode, size, times) and a hash of the text sent.
#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "command_setup.h"
#include "send_commands.h"
#include "document_check.h"
#include "exit_codes.h"
#include "json_line.h"
#include "printable_text.h"
#include "screen_fleet.h"
#include "send_report.h"
#include "stop_signals.h"
#include "report_lines.h"

namespace ledctl {
namespace {

int g_stopPipe[2] = {-1, -1};

void OnStop(int) {
    const char b = 1;
    const ssize_t ignored = write(g_stopPipe[1], &b, 1);
    (void)ignored;
}

bool InstallStop(std::string& error) {
    if (pipe(g_stopPipe) != 0) {
        error = strerror(errno);
        return false;
    }
    cli::OnStopSignals(OnStop);
    return true;
}

// A stop asked for, without waiting.
bool StopAsked() {
    struct pollfd p = {g_stopPipe[0], POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// The events read in one go: at most this many bytes of them, so that files
// written without pause still leave time to send.
const size_t kEventsPerRound = 4 << 20;

// A file the folder's events are about: *.json, not hidden (editors keep
// their lock and swap files hidden).
bool Watched(const std::string& name) {
    return name.size() > 5 && name[0] != '.' && name.compare(name.size() - 5, 5, ".json") == 0;
}

// What a file was when it was last sent, or found.
struct FileState {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {0, 0}, ctime = {0, 0};
    bool hashed = false;  // read: hash is that of its text
    size_t hash = 0;

    static FileState Of(const struct stat& st) {
        FileState s;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
        s.ctime = st.st_ctim;
        return s;
    }
    // The same file, as it was: the same inode, size and times.
    bool SameStat(const FileState& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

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
    const auto place = [&targets](const SendRecord& s) { return std::find(targets.begin(), targets.end(), s.target); };
    std::stable_sort(sends.begin(), sends.end(),
                     [&place](const SendRecord& a, const SendRecord& b) { return place(a) < place(b); });
    Json::Value list(Json::arrayValue);
    for (const SendRecord& s : sends) list.append(SendJson(s, &check));
    o["sends"] = list;
    return o;
}

class Watcher {
public:
    Watcher(const CtlOptions& o, ScreenFleet& fleet, const std::string& dir)
        : m_options(o), m_fleet(fleet), m_dir(dir) {}

    // Notes the files there now, which are not sent unless they change.
    void Survey();
    // The files written, from every event waiting, each once and in order;
    // overflowed says that the queue overflowed and events were lost. False
    // when the folder is gone.
    bool Written(int fd, std::vector<std::string>& names, bool& overflowed) const;
    // The files that changed since they were last sent or found, or may have:
    // the candidates for Send(name, false), in name order.
    std::vector<std::string> Rescan() const;
    // Reads the file and sends it; unless always, only when it differs from
    // what was last sent.
    void Send(const std::string& name, bool always);

private:
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // The watched files there now, in name order.
    std::vector<std::string> JsonFiles() const;

    const CtlOptions& m_options;
    ScreenFleet& m_fleet;
    const std::string m_dir;
    std::map<std::string, FileState> m_files;  // by name
};

std::vector<std::string> Watcher::JsonFiles() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(m_dir.c_str())) {
        while (const struct dirent* e = readdir(d)) {
            if (Watched(e->d_name)) names.push_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void Watcher::Survey() {
    for (const std::string& name : JsonFiles()) {
        struct stat st;
        if (stat(Path(name).c_str(), &st) == 0) m_files[name] = FileState::Of(st);
    }
}

bool Watcher::Written(int fd, std::vector<std::string>& names, bool& overflowed) const {
    alignas(struct inotify_event) char buf[65536];
    std::unordered_set<std::string> seen;
    for (size_t total = 0; total < kEventsPerRound;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return false;
        total += static_cast<size_t>(n);
        for (ssize_t at = 0; at < n;) {
            const struct inotify_event* e = reinterpret_cast<const struct inotify_event*>(buf + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
            if ((e->mask & IN_Q_OVERFLOW) != 0) overflowed = true;
            if ((e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) return false;
            if (e->len == 0) continue;
            const std::string name = e->name;
            if (Watched(name) && seen.insert(name).second) names.push_back(name);
        }
    }
    return true;
}

std::vector<std::string> Watcher::Rescan() const {
    std::vector<std::string> changed;
    for (const std::string& name : JsonFiles()) {
        const auto known = m_files.find(name);
        struct stat st;
        if (known == m_files.end() || stat(Path(name).c_str(), &st) != 0 ||
            !known->second.SameStat(FileState::Of(st)) || known->second.hashed) {
            // A file sent is read again: written twice within one tick of the
            // file times, it keeps its stat.
            changed.push_back(name);
        }
    }
    return changed;
}

void Watcher::Send(const std::string& name, bool always) {
    const std::string path = Path(name);
    Document doc;
    std::string error;
    struct stat st;
    if (!ReadDocumentFile(path, m_options.maxSize, doc, error, &st)) {
        // Said once for what it is now; a later rescan passes it over unless it changes.
        if (stat(path.c_str(), &st) == 0) {
            const auto known = m_files.find(name);
            const FileState now = FileState::Of(st);
            if (!always && known != m_files.end() && !known->second.hashed && known->second.SameStat(now)) return;
            m_files[name] = now;
        }
        std::cerr << "ledctl: " << CannotRead(path, error) << std::endl;
        if (m_options.json)
            std::cout << JsonLine(EventJson(path, error, CheckResult(), {}, m_options.targets)) << std::endl;
        return;
    }
    FileState now = FileState::Of(st);
    now.hashed = true;
    now.hash = std::hash<std::string>()(doc.text);
    const auto known = m_files.find(name);
    if (!always && known != m_files.end() && known->second.hashed && known->second.hash == now.hash &&
        known->second.SameStat(now)) {
        return;
    }
    m_files[name] = now;

    const CheckResult check = CheckDocument(doc.text);
    std::ostream& lines = ProblemLines(m_options);
    const std::string label = DocumentLabel(path);
    const bool colour = ColouredLines(m_options);
    for (const Diagnostic& d : check.diagnostics) {
        LinesFor(m_options, d.severity == Severity::Error) << FormatDiagnostic(label, d, colour) << "\n";
    }
    SendReport report(false, m_options.quiet, m_options.waitSeconds, lines, std::cerr);
    std::mutex lock;
    std::vector<SendRecord> sends;
    m_fleet.ForEach([&](TargetSender& screen) {
        const SendRecord sent = screen.Send(doc, m_options.waitSeconds);
        report.Add(sent, &check);
        std::lock_guard<std::mutex> guard(lock);
        sends.push_back(sent);
    });
    if (m_options.json)
        std::cout << JsonLine(EventJson(path, std::string(), check, sends, m_options.targets)) << std::endl;
}

std::string TargetList(const std::vector<std::string>& targets) {
    std::string s;
    for (size_t i = 0; i < targets.size(); ++i) s += (i == 0 ? "" : ", ") + targets[i];
    return s;
}

int RunWatch(host::PluginLibrary& plugin, const CtlOptions& o) {
    std::string dir = o.operands.front();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string shown = Printable(dir);
    struct stat st;
    const int found = stat(dir.c_str(), &st);
    if (found != 0 || !S_ISDIR(st.st_mode)) {
        std::cerr << "ledctl: cannot watch " << shown << ": " << strerror(found != 0 ? errno : ENOTDIR) << "\n";
        return kExitFile;
    }
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0 ||
        inotify_add_watch(fd, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
        std::cerr << "ledctl: cannot watch " << shown << ": " << strerror(errno) << "\n";
        if (fd >= 0) close(fd);
        return kExitFile;
    }
    const int prepared = PreparePlugin(plugin);
    std::string error;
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
    Watcher watcher(o, fleet, dir);
    // After the watch is set: a file written meanwhile has its event.
    watcher.Survey();
    std::ostream& lines = ReportLines(o);
    lines << "watching " << shown << ": each .json file written there goes to " << TargetList(o.targets)
          << "; Ctrl-C stops" << std::endl;
    int status = kExitOk;
    for (bool stop = false; !stop;) {
        struct pollfd fds[2] = {{g_stopPipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if ((fds[0].revents & POLLIN) != 0) break;
        std::vector<std::string> names;
        bool overflowed = false;
        if (!watcher.Written(fd, names, overflowed)) {
            std::cerr << "ledctl: " << shown << " is gone" << std::endl;
            status = kExitFile;
            break;
        }
        if (overflowed) {
            std::cerr << "ledctl: the folder's event queue overflowed; rescanning " << shown << std::endl;
        }
        for (size_t i = 0; i < names.size() && !(stop = StopAsked()); ++i) watcher.Send(names[i], true);
        if (!overflowed) continue;
        const std::vector<std::string> changed = watcher.Rescan();
        for (size_t i = 0; i < changed.size() && !stop && !(stop = StopAsked()); ++i) watcher.Send(changed[i], false);
    }
    fleet.ForEach([](TargetSender& screen) { screen.Close(); });
    close(fd);
    lines << "stopped watching " << shown << std::endl;
    return status;
}

}  // namespace

const CommandSpec& WatchCommand() {
    static const CommandSpec command = {
        "watch",
        "DIR --target ADDR... [--port N] [--wait S] [--max-size SIZE] [--json]",
        "send a .json file of DIR each time it is written, with\n"
        "check's diagnostics, until interrupted",
        "Sends a .json file of DIR to every screen each time it is written (closed after\n"
        "writing, or moved in), with check's diagnostics first, until SIGINT or SIGTERM.\n"
        "Hidden files are left alone; files already there are not sent. When more are\n"
        "written at once than the folder's events can tell, DIR is read again and each\n"
        "file changed since it was sent goes out.",
        "one JSON object per file written on standard output:\nits diagnostics and its sends; the lines go "
        "to\nstandard error",
        "Exit status: 0 stopped by a signal, 3 the plugin cannot be loaded or fails,\n"
        "4 DIR is no folder or went away, 7 standard output cannot be written.",
        kOptTarget | kOptPort | kOptWait | kOptMaxSize | kOptJson,
        true,
        true,
        Operands::Folder,
        true,
        RunWatch};
    return command;
}

}  // namespace ledctl

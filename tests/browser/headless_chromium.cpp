/*
 * Runs a headless Chromium as a child process and controls it through the DevTools protocol over
 * two pipes. Open has to succeed first: it starts the browser with a fresh profile, waits for the
 * page and attaches to it, which fills m_session. Evaluate and WaitUntil then work through Call,
 * which sends one command and reads messages with Receive until the answer with its id arrives.
 * Bytes read beyond one message wait in m_pending for the next. The destructor ends the browser's
 * process group and then deletes the profile.
 */
#include "headless_chromium.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace browsertest {
namespace {

// The regular-file test is needed because a directory with search permission also passes X_OK.
// stat follows symbolic links, so a link to a binary counts.
bool Executable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string OneLine(const Json::Value& v) {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, v);
}

}  // namespace

std::string FindChromium() {
    const char* named = getenv("CHROMIUM");
    // A CHROMIUM that is set but not executable gives an empty result instead of falling back to
    // PATH, so a wrong setting does not silently pick another browser.
    if (named != nullptr && *named != '\0') return Executable(named) ? named : std::string();
    const char* path = getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            // An empty PATH entry means the current directory.
            const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (Executable(candidate)) return candidate;
        }
    }
    return std::string();
}

HeadlessChromium::~HeadlessChromium() {
    if (m_toBrowser >= 0) close(m_toBrowser);
    if (m_fromBrowser >= 0) close(m_fromBrowser);
    // The guard matters because of the negated pid: 0 would signal the caller's own group, and -1
    // from a failed fork would turn into process 1.
    if (m_pid > 0) {
        // The browser and its helpers share the process group it was started in.
        kill(-m_pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // waitpid returns 0 while the browser still runs and reaps it once it has ended, so no
        // zombie stays behind. After three seconds SIGKILL replaces the polite request.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(-m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(-m_pid, SIGKILL);  // any helper still there
    }
    // Comes after the processes were stopped, as they write into this directory. The error_code
    // overload reports failures without throwing, which a destructor must not do.
    if (!m_profile.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_profile, ignored);
    }
}

std::string HeadlessChromium::BrowserLog() const {
    std::ifstream in(m_profile + "/browser.log");
    std::ostringstream all;
    all << in.rdbuf();
    const std::string log = all.str();
    // Keeps the last 2000 bytes, where the reason for a failure is most likely to be. A log that
    // cannot be opened gives an empty string.
    return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

bool HeadlessChromium::Open(const std::string& binary, const std::string& url, std::string& error) {
    char profile[] = "/tmp/chromium-profile-XXXXXX";
    if (mkdtemp(profile) == nullptr) {
        error = std::string("mkdtemp: ") + strerror(errno);
        return false;
    }
    // Set before anything else can fail, so the destructor removes the directory after an
    // unsuccessful Open too.
    m_profile = profile;
    std::vector<std::string> args = {binary,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-extensions",
                                     "--disable-breakpad",
                                     "--disable-dev-shm-usage",
                                     "--no-pings",
                                     "--password-store=basic",
                                     "--user-data-dir=" + m_profile,
                                     "--remote-debugging-pipe",
                                     "--window-size=1200,900"};
    if (geteuid() == 0) args.push_back("--no-sandbox");  // Chromium's sandbox refuses to run as root
    args.push_back(url);

    int toBrowser[2], fromBrowser[2];
    // Close-on-exec keeps the parent's pipe ends out of the browser. If it inherited the write end
    // of its own command pipe, it would not see end of file when the test closes that pipe.
    if (pipe2(toBrowser, O_CLOEXEC) != 0 || pipe2(fromBrowser, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + strerror(errno);
        return false;
    }
    const std::string log = m_profile + "/browser.log";
    // Everything the child needs is made before fork: the test has threads,
    // and the child may only make plain system calls until exec.
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must not change from here until exec.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    signal(SIGPIPE, SIG_IGN);  // a browser that died makes writes fail, not the test
    m_pid = fork();
    if (m_pid == 0) {
        // Makes the child leader of a new group, which lets the destructor reach the helpers
        // through -m_pid.
        setpgid(0, 0);
        // Out of the way of 3 and 4 first, then onto them (dup2 clears close-on-exec).
        const int in = fcntl(toBrowser[0], F_DUPFD_CLOEXEC, 10);
        const int out = fcntl(fromBrowser[1], F_DUPFD_CLOEXEC, 10);
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0 || dup2(in, 3) < 0 || dup2(out, 4) < 0) _exit(127);
        if (logFd >= 0) {
            dup2(logFd, 1);
            dup2(logFd, 2);
        }
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    // The parent must drop the child's ends: while it held the write end itself, read would not
    // report end of file after the browser died.
    close(toBrowser[0]);
    close(fromBrowser[1]);
    m_toBrowser = toBrowser[1];
    m_fromBrowser = fromBrowser[0];
    if (m_pid < 0) {
        error = std::string("fork: ") + strerror(errno);
        return false;
    }

    // The page's target, once the browser has opened it.
    std::string targetId;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // m_session is still empty, so these commands address the browser as a whole. The 20-second
    // limit is tested after an answer that lists no page.
    while (targetId.empty()) {
        Json::Value result;
        if (!Call("Target.getTargets", Json::Value(Json::objectValue), result, error)) {
            error += "\nthe browser said:\n" + BrowserLog();
            return false;
        }
        for (const Json::Value& t : result["targetInfos"]) {
            if (t["type"].asString() == "page") targetId = t["targetId"].asString();
        }
        if (targetId.empty()) {
            if (std::chrono::steady_clock::now() > deadline) {
                error = "the browser opened no page\nthe browser said:\n" + BrowserLog();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    Json::Value params(Json::objectValue), result;
    params["targetId"] = targetId;
    // With flatten, page commands travel over the same pipe and are told apart by a sessionId
    // member.
    params["flatten"] = true;
    if (!Call("Target.attachToTarget", params, result, error)) return false;
    // From here on Call adds this id to each command, directing it to the page.
    m_session = result["sessionId"].asString();
    return true;
}

// Returns one message, ended by a zero byte. The buffer is searched before the clock is checked,
// so a message already read is delivered even when the time is up.
bool HeadlessChromium::Receive(Json::Value& message, int timeoutMs, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = m_pending.find('\0');
        if (end != std::string::npos) {
            const std::string text = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            Json::CharReaderBuilder b;
            std::istringstream in(text);
            std::string errors;
            if (!Json::parseFromStream(b, in, &message, &errors)) {
                error = "the browser sent something that is not JSON: " + errors;
                return false;
            }
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        struct pollfd p = {m_fromBrowser, POLLIN, 0};
        // poll gets the time left, not the full timeout, so partial data or a signal does not
        // extend the wait.
        const int n = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "no answer from the browser";
            return false;
        }
        char buf[65536];
        const ssize_t got = read(m_fromBrowser, buf, sizeof buf);
        if (got <= 0) {
            error = "the browser closed its pipe";
            return false;
        }
        m_pending.append(buf, static_cast<size_t>(got));
    }
}

bool HeadlessChromium::Call(const std::string& method, const Json::Value& params, Json::Value& result,
                            std::string& error) {
    Json::Value command(Json::objectValue);
    const int id = m_nextId++;
    command["id"] = id;
    command["method"] = method;
    command["params"] = params;
    if (!m_session.empty()) command["sessionId"] = m_session;
    // The zero byte ends the message on the pipe. It cannot occur inside the text, because JSON
    // writes control characters as escapes.
    const std::string text = OneLine(command) + std::string(1, '\0');
    // A pipe may accept part of a long command, so the loop continues from the first unsent byte.
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t n = write(m_toBrowser, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = method + ": cannot write to the browser";
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    for (;;) {
        Json::Value message;
        // The ten seconds start anew for each message, including events that are skipped.
        if (!Receive(message, 10000, error)) {
            error = method + ": " + error;
            return false;
        }
        if (!message.isMember("id") || message["id"].asInt() != id) continue;  // an event, or another answer
        if (message.isMember("error")) {
            error = method + ": " + message["error"]["message"].asString();
            return false;
        }
        result = message["result"];
        return true;
    }
}

bool HeadlessChromium::Evaluate(const std::string& expression, Json::Value& value, std::string& error) {
    Json::Value params(Json::objectValue), result;
    params["expression"] = expression;
    // Asks for the value itself as JSON; otherwise an object would come back as a remote handle.
    // An expression that yields undefined has no value member and gives a null Json::Value.
    params["returnByValue"] = true;
    if (!Call("Runtime.evaluate", params, result, error)) return false;
    if (result.isMember("exceptionDetails")) {
        error = "the page threw: " + OneLine(result["exceptionDetails"]);
        return false;
    }
    value = result["result"]["value"];
    return true;
}

// Polls about every 50 ms and accepts nothing but a boolean true, so an expression yielding 1 or a
// non-empty string keeps waiting. An exception in the page ends the wait at once. The expression
// is evaluated before the clock is checked, so it runs at least once even with a timeout of 0.
bool HeadlessChromium::WaitUntil(const std::string& expression, int timeoutMs, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Json::Value v;
        if (!Evaluate(expression, v, error)) return false;
        if (v.isBool() && v.asBool()) return true;
        if (std::chrono::steady_clock::now() > deadline) {
            error = "still not true after " + std::to_string(timeoutMs) + " ms: " + expression;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace browsertest

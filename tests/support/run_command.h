// Runs a built tool as a user would, through the shell, and collects what it
// printed (standard output and error together) and its exit status.
#ifndef TESTS_TOOLS_RUN_COMMAND_H
#define TESTS_TOOLS_RUN_COMMAND_H

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tooltest {

inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

inline std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
    // The tools read the logging variables; a test decides them itself.
    std::string cmd = "env -u VXLOG_LEVEL -u VXLOG_FILE " + ShellQuote(program);
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    return cmd + " 2>&1";
}

// A command started now; Finish() reads the rest of its output and waits for it.
class RunningCommand {
public:
    explicit RunningCommand(const std::string& commandLine) : m_pipe(popen(commandLine.c_str(), "r")) {}
    ~RunningCommand() {
        if (m_pipe != nullptr) pclose(m_pipe);
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    bool Started() const { return m_pipe != nullptr; }

    // The exit status, or -1 when the command did not exit normally.
    int Finish(std::string& output) {
        if (m_pipe == nullptr) return -1;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, m_pipe)) > 0) output.append(buf, n);
        const int status = pclose(m_pipe);
        m_pipe = nullptr;
        return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    }

private:
    FILE* m_pipe;
};

// What a shell command prints on standard output; empty when it fails.
inline std::string ShellOutput(const std::string& command) {
    std::string out;
    return RunningCommand(command).Finish(out) == 0 ? out : std::string();
}

// Whether a program of that name is on the PATH.
inline bool Installed(const std::string& tool) { return !ShellOutput("command -v " + tool).empty(); }

struct CommandResult {
    int status = -1;
    std::string output;
};

inline CommandResult Run(const std::string& program, const std::vector<std::string>& args) {
    RunningCommand cmd(CommandLine(program, args));
    CommandResult r;
    r.status = cmd.Finish(r.output);
    return r;
}

// What a tool wrote to standard output and to standard error, apart.
struct SplitResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool with standard error to a file of its own; redirect, when
// given, is added to the command line ("< doc.json", "> /dev/full": then
// out stays empty).
inline SplitResult RunSplit(const std::string& program, const std::vector<std::string>& args,
                            const std::string& redirect = std::string()) {
    char errName[] = "/tmp/tool-stderr-XXXXXX";
    SplitResult r;
    const int fd = mkstemp(errName);
    if (fd < 0) return r;
    close(fd);
    std::string cmd = CommandLine(program, args);
    cmd.replace(cmd.size() - 5, 5, " 2>" + ShellQuote(errName) + " " + redirect);  // instead of " 2>&1"
    RunningCommand running(cmd);
    r.status = running.Finish(r.out);
    if (FILE* f = fopen(errName, "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.err.append(buf, n);
        fclose(f);
    }
    remove(errName);
    return r;
}

// A tool started in the background, as a user starts a long-running one;
// standard output and error come through one pipe.
class SpawnedCommand {
public:
    SpawnedCommand(const std::string& program, const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            unsetenv("VXLOG_LEVEL");
            unsetenv("VXLOG_FILE");
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
    }
    ~SpawnedCommand() {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    SpawnedCommand(const SpawnedCommand&) = delete;
    SpawnedCommand& operator=(const SpawnedCommand&) = delete;

    bool Started() const { return m_pid > 0 && m_out >= 0; }
    const std::string& Output() const { return m_output; }

    // Reads until the output holds text (counted from offset from), or the time is up.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout, size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_output.find(text, from) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
        }
        return true;
    }

    void Signal(int sig) { kill(m_pid, sig); }

    // Reads the rest of the output and waits; the exit status, or -1.
    int Finish() {
        while (ReadSome(-1)) {
        }
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid) return -1;
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    bool ReadSome(int timeoutMs) {
        struct pollfd p = {m_out, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) return false;
        m_output.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    bool m_reaped = false;
    std::string m_output;
};

}  // namespace tooltest

#endif

// Runs a built tool as a user would, through the shell, and collects what it
// printed (standard output and error together) and its exit status.
#ifndef TESTS_TOOLS_RUN_COMMAND_H
#define TESTS_TOOLS_RUN_COMMAND_H

#include <sys/wait.h>

#include <cstdio>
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

}  // namespace tooltest

#endif

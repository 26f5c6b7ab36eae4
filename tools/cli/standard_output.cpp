#include "standard_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace cli {
namespace {

// A buffer on file descriptor 1 that keeps the errno of its first failed
// write; after one, what follows is dropped, as nothing more can be trusted
// to arrive. To a terminal it writes each line as it ends, as stdio does.
class CheckedBuffer : public std::streambuf {
public:
    CheckedBuffer() : m_lines(isatty(STDOUT_FILENO) == 1) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    int Failure() const { return m_errno; }

protected:
    int overflow(int c) override {
        if (!Drain()) return traits_type::eof();
        if (c != traits_type::eof()) {
            *pptr() = static_cast<char>(c);
            pbump(1);
            if (m_lines && c == '\n' && !Drain()) return traits_type::eof();
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n) {
            if (pptr() == epptr() && !Drain()) return done;
            const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), n - done);
            memcpy(pptr(), s + done, static_cast<size_t>(room));
            pbump(static_cast<int>(room));
            done += room;
        }
        if (m_lines && memchr(s, '\n', static_cast<size_t>(n)) != nullptr) Drain();
        return n;
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    // The reader of standard output has gone (head -1): the tool ends at
    // once and quietly, as one that keeps SIGPIPE's default does, even when
    // it ignores the signal for its sockets.
    [[noreturn]] static void EndAsTheReaderDid() {
        signal(SIGPIPE, SIG_DFL);
        raise(SIGPIPE);
        _exit(128 + SIGPIPE);
    }

    bool Drain() {
        const char* at = pbase();
        const char* end = pptr();
        while (m_errno == 0 && at < end) {
            const ssize_t n = write(STDOUT_FILENO, at, static_cast<size_t>(end - at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EPIPE) EndAsTheReaderDid();
            if (n <= 0) {
                m_errno = n < 0 ? errno : EIO;
                break;
            }
            at += n;
        }
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return m_errno == 0;
    }

    char m_buffer[4096];
    const bool m_lines;
    int m_errno = 0;
};

CheckedBuffer* g_buffer = nullptr;

}  // namespace

void CheckStandardOutput() {
    if (g_buffer != nullptr) return;
    std::cout.flush();
    g_buffer = new CheckedBuffer;  // lives as long as std::cout writes through it
    std::cout.rdbuf(g_buffer);
}

int FinishStandardOutput(const std::string& tool, int status) {
    std::cout.flush();
    int failure = g_buffer != nullptr ? g_buffer->Failure() : 0;
    if (failure == 0 && std::cout.bad()) failure = EIO;
    if (failure == 0) return status;
    std::cerr << tool << ": cannot write to standard output: " << strerror(failure) << std::endl;
    return kExitOutput;
}

}  // namespace cli

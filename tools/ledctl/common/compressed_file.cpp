/*
 * Wraps zlib's gzFile in a stdio stream through fopencookie, so that callers read uncompressed
 * bytes with fread. InputFile goes one step further for readers that need a descriptor: a thread
 * drains that stream into one end of a socket pair and the caller reads the other. Damage shows
 * only after the data, so a caller reads to the end and then asks Finish.
 */
#include "compressed_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "document_files.h"

namespace ledctl {
namespace {

ssize_t GzipRead(void* cookie, char* buffer, size_t size) {
    // gzread takes an unsigned length and returns an int, so one call asks for 1 GiB at most;
    // stdio accepts the shorter read.
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    gzFile gz = static_cast<gzFile>(cookie);
    const int n = gzread(gz, buffer, chunk);
    int status = Z_OK;
    // A file cut short ends the data early: gzerror says so (Z_BUF_ERROR).
    if (n <= 0) gzerror(gz, &status);
    if (n < 0 || status != Z_OK) {
        errno = EIO;
        return -1;
    }
    return n;
}

int GzipSeek(void* cookie, off64_t* offset, int whence) {
    // gzseek does not support SEEK_END.
    if (whence == SEEK_END) {
        errno = EINVAL;
        return -1;
    }
    const z_off_t at = gzseek(static_cast<gzFile>(cookie), static_cast<z_off_t>(*offset), whence);
    if (at < 0) {
        errno = EINVAL;
        return -1;
    }
    *offset = at;
    return 0;
}

int GzipClose(void* cookie) { return gzclose(static_cast<gzFile>(cookie)) == Z_OK ? 0 : -1; }

}  // namespace

bool IsGzipName(const std::string& path) { return path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0; }

FILE* OpenGzipStream(int fd, std::string& error) {
    gzFile gz = gzdopen(fd, "rb");
    if (gz == nullptr) {
        // gzdopen leaves fd open when it fails; once it succeeds, gzclose closes it.
        close(fd);
        error = "cannot uncompress it (out of memory)";
        return nullptr;
    }
    gzbuffer(gz, 1 << 16);
    const cookie_io_functions_t io = {GzipRead, nullptr, GzipSeek, GzipClose};
    FILE* stream = fopencookie(gz, "rb", io);
    if (stream == nullptr) {
        error = strerror(errno);
        gzclose(gz);
    }
    return stream;
}

bool ReadStreamWhole(FILE* stream, size_t maxSize, std::string& text, std::string& error) {
    std::vector<char> buffer(1 << 16);
    while (true) {
        const size_t n = fread(buffer.data(), 1, buffer.size(), stream);
        text.append(buffer.data(), n);
        // Checked after each piece of up to 64 KiB, against all that text holds, including what it
        // held before the call.
        if (maxSize != 0 && text.size() > maxSize) {
            error = "larger than " + SizeText(maxSize) + " uncompressed (--max-size)";
            return false;
        }
        if (n < buffer.size()) break;
    }
    if (ferror(stream)) {
        error = "its gzip data is damaged";
        return false;
    }
    return true;
}

InputFile::~InputFile() {
    // Closed before the join: a filler blocked on a full socket would otherwise never end.
    if (m_fd >= 0) close(m_fd);  // a filler still writing stops (EPIPE)
    if (m_filler.joinable()) m_filler.join();
}

int InputFile::Open(const std::string& path, std::string& error) {
    // Only a regular file: a device or a FIFO is refused by its kind before
    // anything is read from it.
    struct stat st;
    const int fd = OpenRegularFile(path, st, error);
    if (fd < 0 || !IsGzipName(path)) {
        m_fd = fd;
        return fd;
    }
    FILE* stream = OpenGzipStream(fd, error);
    if (stream == nullptr) return -1;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = strerror(errno);
        fclose(stream);
        return -1;
    }
    m_fd = ends[0];
    const int out = ends[1];
    m_filler = std::thread([this, stream, out] {
        std::vector<char> buffer(1 << 16);
        bool writing = true;
        while (writing) {
            const size_t n = fread(buffer.data(), 1, buffer.size(), stream);
            for (size_t at = 0; writing && at < n;) {
                // MSG_NOSIGNAL turns a closed reading end into an EPIPE error; SIGPIPE would by
                // default end the process.
                const ssize_t sent = send(out, buffer.data() + at, n - at, MSG_NOSIGNAL);
                if (sent < 0 && errno == EINTR) continue;
                writing = sent > 0;  // else the reader is gone
                if (writing) at += static_cast<size_t>(sent);
            }
            if (n < buffer.size()) break;
        }
        if (ferror(stream)) m_error = "its gzip data is damaged";
        fclose(stream);
        close(out);
    });
    return m_fd;
}

std::string InputFile::Finish() {
    // The join makes m_error safe to read. Called before the descriptor is read to its end, it
    // could wait forever on a filler blocked in send.
    if (m_filler.joinable()) m_filler.join();
    return m_error;
}

}  // namespace ledctl

#include "document_files.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "printable_text.h"

namespace ledctl {
namespace {

// Read at a time: large enough that a large document takes few reads.
const size_t kReadPiece = 1 << 20;

std::string NotRegular(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a directory"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "of an unknown kind";
    return std::string("not a regular file (") + kind + ")";
}

std::string TooLarge(size_t maxSize) { return "larger than " + SizeText(maxSize) + " (--max-size)"; }

// Reads fd to its end into text; false, with the reason, when a read fails
// or there is more than maxSize bytes. expected is the size the file says it has.
bool ReadAll(int fd, size_t maxSize, size_t expected, std::string& text, std::string& error) {
    text.clear();
    text.reserve(std::min(expected, maxSize) + 1);
    for (;;) {
        // One byte beyond the limit tells a larger document; the room kept for
        // the size the file says it has is filled before the text grows.
        const size_t had = text.size();
        size_t piece = std::min(kReadPiece, maxSize + 1 - had);
        if (text.capacity() > had) piece = std::min(piece, text.capacity() - had);
        text.resize(had + piece);
        const ssize_t n = read(fd, &text[had], piece);
        text.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard input left without blocking by whoever shares it.
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, -1);
            continue;
        }
        if (n < 0) {
            error = strerror(errno);
            return false;
        }
        if (n == 0) return true;
        if (text.size() > maxSize) {
            error = TooLarge(maxSize);
            return false;
        }
    }
}

}  // namespace

int OpenRegularFile(const std::string& path, struct stat& st, std::string& error) {
    // Refused by its kind before it is opened: opening a device may do something.
    if (stat(path.c_str(), &st) != 0) {
        error = strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = NotRegular(st.st_mode);
        return -1;
    }
    // Without waiting, should it have become a FIFO since.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = strerror(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fstat(fd, &st) != 0 ? strerror(errno) : NotRegular(st.st_mode);
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

bool ReadFile(const std::string& path, size_t maxSize, std::string& text, struct stat& st, std::string& error) {
    const int fd = OpenRegularFile(path, st, error);
    if (fd < 0) return false;
    bool read = false;
    if (static_cast<unsigned long long>(st.st_size) > maxSize) {
        error = TooLarge(maxSize);
    } else {
        read = ReadAll(fd, maxSize, static_cast<size_t>(st.st_size), text, error);
    }
    close(fd);
    return read;
}

}  // namespace

const char kStandardInput[] = "-";

bool ReadDocumentFile(const std::string& name, size_t maxSize, Document& doc, std::string& error, struct stat* info) {
    doc.name = name;
    if (name == kStandardInput) return ReadAll(STDIN_FILENO, maxSize, 0, doc.text, error);
    struct stat st;
    if (!ReadFile(name, maxSize, doc.text, st, error)) return false;
    if (info != nullptr) *info = st;
    return true;
}

std::string CannotRead(const std::string& name, const std::string& reason) {
    return "cannot read " + DocumentLabel(name) + ": " + reason;
}

bool ReadDocuments(const std::vector<std::string>& names, size_t maxSize, std::vector<Document>& docs) {
    for (const std::string& name : names) {
        Document d;
        std::string error;
        if (!ReadDocumentFile(name, maxSize, d, error)) {
            std::cerr << "ledctl: " << CannotRead(name, error) << "\n";
            return false;
        }
        docs.push_back(std::move(d));
    }
    return true;
}

std::string DocumentLabel(const std::string& name) {
    return name == kStandardInput ? std::string("standard input") : Printable(name);
}

std::string SizeText(size_t bytes) {
    static const struct {
        size_t size;
        const char* unit;
    } kUnits[] = {{size_t(1) << 30, " GiB"}, {size_t(1) << 20, " MiB"}, {size_t(1) << 10, " KiB"}};
    for (const auto& u : kUnits) {
        if (bytes >= u.size && bytes % u.size == 0) return std::to_string(bytes / u.size) + u.unit;
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace ledctl

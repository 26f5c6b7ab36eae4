// Files that may be compressed with gzip: a name ending in ".gz" is read
// uncompressed, as it is read (zlib), any other file as it stands. Logs and
// captures are often kept so.
#ifndef LEDCTL_COMPRESSED_FILE_H
#define LEDCTL_COMPRESSED_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>

namespace ledctl {

// True when the name ends in ".gz".
bool IsGzipName(const std::string& path);

// A stream of the uncompressed bytes of the gzip data read from fd (which
// it takes, and closes with the stream); it can be set back to its start
// (fseek, rewind). nullptr, with the reason in error, when it cannot be
// opened. A read of damaged data fails (ferror) with EIO.
FILE* OpenGzipStream(int fd, std::string& error);

// Reads the rest of stream into text, at most maxSize bytes (0: no bound);
// false, with the reason in error, when reading fails or there is more.
bool ReadStreamWhole(FILE* stream, size_t maxSize, std::string& text, std::string& error);

// A file read through a descriptor: a plain file opened as it is, a .gz file
// through a socket that a thread of its own fills with the uncompressed
// bytes as they are read.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The descriptor to read path from, a regular file, or -1 with the
    // reason in error ("No such file or directory", "not a regular file (a
    // character device)").
    int Open(const std::string& path, std::string& error);
    // Once the descriptor has been read to its end: what went wrong in the
    // uncompressing (damaged data), or empty.
    std::string Finish();

private:
    int m_fd = -1;
    std::thread m_filler;
    std::string m_error;  // the filler's
};

}  // namespace ledctl

#endif

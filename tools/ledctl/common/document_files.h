// The display documents a command is given: files, or "-" for standard input.
//
// Only a regular file is read (a symbolic link to one is): a FIFO, a device,
// a directory or a socket is refused by its kind before anything is read from
// it, and a file is opened without waiting, so that nothing a folder holds can
// hold the reading up. Every document is read up to a size limit (--max-size),
// and one larger is refused as soon as that shows, while it is read.
#ifndef LEDCTL_DOCUMENT_FILES_H
#define LEDCTL_DOCUMENT_FILES_H

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ledctl {

// The name a document read from standard input goes by.
extern const char kStandardInput[];

// The size limit unless --max-size says otherwise: 16 MiB.
constexpr size_t kDefaultMaxSize = size_t(16) << 20;

struct Document {
    std::string name;  // as given on the command line; "-" for standard input
    std::string text;  // the bytes as read
};

// Reads one document of at most maxSize bytes; false, with the reason in
// error, when it cannot be read: the system's text for a file that cannot be
// opened, "not a regular file (a FIFO)", "larger than 16 MiB (--max-size)".
// info, when given, gets what fstat says of the file read (left alone for
// standard input).
bool ReadDocumentFile(const std::string& name, size_t maxSize, Document& doc, std::string& error,
                      struct stat* info = nullptr);

// "cannot read NAME: REASON", the name as DocumentLabel gives it.
std::string CannotRead(const std::string& name, const std::string& reason);

// A regular file opened for reading without blocking, refused by its kind (a
// folder, a FIFO, a device) before it is opened: its descriptor, or -1 with
// the reason in error. st is what fstat says of it.
int OpenRegularFile(const std::string& path, struct stat& st, std::string& error);

// Reads every document before anything is done with them. On the first one
// that cannot be read, says so on standard error and returns false.
bool ReadDocuments(const std::vector<std::string>& names, size_t maxSize, std::vector<Document>& docs);

// The name a document goes by in what ledctl prints: "standard input", or
// the file's name with its control characters escaped (printable_text.h).
std::string DocumentLabel(const std::string& name);

// "16 MiB", "1 KiB", "1500 bytes"
std::string SizeText(size_t bytes);

}  // namespace ledctl

#endif

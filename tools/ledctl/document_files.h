// The display documents a command is given: files, or "-" for standard input.
#ifndef LEDCTL_DOCUMENT_FILES_H
#define LEDCTL_DOCUMENT_FILES_H

#include <string>
#include <vector>

namespace ledctl {

// The name a document read from standard input goes by.
extern const char kStandardInput[];

struct Document {
    std::string name;  // as given on the command line; "-" for standard input
    std::string text;  // the bytes as read
};

// Reads one document; false, with the reason in error ("Is a directory", the
// system's text for an unreadable file), when it cannot be read.
bool ReadDocument(const std::string& name, Document& doc, std::string& error);

// "cannot read NAME: REASON", standard input by that name.
std::string CannotRead(const std::string& name, const std::string& reason);

// Reads every document before anything is done with them. On the first one
// that cannot be read, says so on standard error and returns false.
bool ReadDocuments(const std::vector<std::string>& names, std::vector<Document>& docs);

}  // namespace ledctl

#endif

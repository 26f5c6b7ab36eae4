/*
 * Loads documents whole into memory as raw bytes, from a path or from standard input, and words
 * the message for one that cannot be read. ReadDocuments takes the names in order and stops at the
 * first that fails.
 */
#include "document_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace ledctl {

const char kStandardInput[] = "-";

bool ReadDocument(const std::string& name, Document& doc, std::string& error) {
    doc.name = name;
    std::ostringstream all;
    if (name == kStandardInput) {
        all << std::cin.rdbuf();
        if (std::cin.bad()) {
            error = "read error";
            return false;
        }
        doc.text = all.str();
        return true;
    }
    struct stat st;
    // Opening a directory can succeed and only the read then fails, so directories are turned away
    // first. When stat itself fails, the open below supplies the reason.
    if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = strerror(EISDIR);
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        error = strerror(errno);
        return false;
    }
    all << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return false;
    }
    doc.text = all.str();
    return true;
}

std::string CannotRead(const std::string& name, const std::string& reason) {
    return "cannot read " + (name == kStandardInput ? std::string("standard input") : name) + ": " + reason;
}

bool ReadDocuments(const std::vector<std::string>& names, std::vector<Document>& docs) {
    for (const std::string& name : names) {
        Document d;
        std::string error;
        if (!ReadDocument(name, d, error)) {
            std::cerr << "ledctl: " << CannotRead(name, error) << "\n";
            return false;
        }
        // Documents read before a failure stay in docs, so the list is complete only when true is
        // returned.
        docs.push_back(std::move(d));
    }
    return true;
}

}  // namespace ledctl

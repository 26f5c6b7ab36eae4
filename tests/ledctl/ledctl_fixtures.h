// For the tests that run ledctl: display documents, a scratch folder, and
// what a stand-in screen was shown.
#ifndef TESTS_TOOLS_LEDCTL_FIXTURES_H
#define TESTS_TOOLS_LEDCTL_FIXTURES_H

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "standin_screen.h"

namespace tooltest {

// A V6 document for a 64 x 16 screen with one red line of text, on one line.
inline std::string Document(const std::string& text, int regionWidth = 64) {
    return "{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":\"trt8\","
           "\"showConfig\":{\"showMode\":1,\"horAlign\":0},\"contents\":[{\"triggerShow\":{"
           "\"tagTexts\":[{\"column\":1,\"tagText\":\"" +
           text +
           "\"}],"
           "\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0},\"size\":16},"
           "\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":" +
           std::to_string(regionWidth) + ",\"regionHeight\":16}}}]}}";
}

// A folder under /tmp, removed with what is in it.
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/ledctl-XXXXXX";
        if (mkdtemp(name) != nullptr) m_path = name;
    }
    ~TempFolder() {
        if (m_path.empty()) return;
        if (DIR* d = opendir(m_path.c_str())) {
            while (struct dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") remove((m_path + "/" + n).c_str());
            }
            closedir(d);
        }
        rmdir(m_path.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = m_path + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    std::string m_path;
};

// The text of the first section of every frame the screen decoded, in order.
inline std::vector<std::string> FrameTexts(const screen::StandinScreen& s) {
    std::vector<std::string> texts;
    for (const screen::ReceivedFrame& f : s.Frames()) {
        if (f.decoded.ok && !f.decoded.frame.program.sections.empty()) {
            texts.push_back(f.decoded.frame.program.sections[0].text);
        }
    }
    return texts;
}

// A file's bytes, all of them; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tooltest

#endif

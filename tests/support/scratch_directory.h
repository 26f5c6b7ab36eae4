// A fresh, empty working directory for a test whose code under test reads
// paths relative to it: Enter makes one under $TMPDIR (or /tmp) and changes
// into it; Leave, or the destructor, changes back and removes it, which
// succeeds once the test has removed what it put there.
#ifndef TESTS_SCRATCH_DIRECTORY_H
#define TESTS_SCRATCH_DIRECTORY_H

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

class ScratchDirectory {
public:
    ScratchDirectory() = default;
    ~ScratchDirectory() { Leave(); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // False when the directory cannot be made or entered.
    bool Enter(const char* prefix) {
        if (getcwd(m_szOldDir, sizeof m_szOldDir) == nullptr) return false;
        const char* tmp = getenv("TMPDIR");
        const std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "_XXXXXX";
        m_dir.assign(templ.begin(), templ.end());
        m_dir.push_back('\0');
        if (mkdtemp(m_dir.data()) == nullptr || chdir(m_dir.data()) != 0) return false;
        m_bInside = true;
        return true;
    }

    // False when the old working directory cannot be entered again.
    bool Leave() {
        if (!m_bInside) return true;
        m_bInside = false;
        const bool bBack = chdir(m_szOldDir) == 0;
        rmdir(m_dir.data());
        return bBack;
    }

private:
    char m_szOldDir[PATH_MAX] = {0};
    std::vector<char> m_dir;
    bool m_bInside = false;
};

#endif

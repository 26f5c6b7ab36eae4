// Where the check collects what it finds in a document, each finding with
// the JSON path of its key and the byte offset to point at.
#ifndef LEDCTL_FINDINGS_H
#define LEDCTL_FINDINGS_H

#include <cstddef>
#include <string>
#include <vector>

#include "diagnostic.h"

namespace ledctl {

// The plugin's two document codes, as the check shows them.
std::string CodeText(int code);

struct Spot {
    std::string path;
    size_t offset = 0;
};

class Findings {
public:
    // An error the plugin refuses the document for at intake, with its code.
    void Refused(int code, const Spot& at, const std::string& message);
    void Warning(const Spot& at, const std::string& message);
    // Any other: "what; consequence".
    void Report(Severity severity, RefusingStep refusal, int code, const Spot& at, const std::string& what,
                const std::string& consequence);
    void Add(Diagnostic d) {
        d.order = m_found.size();
        m_found.push_back(std::move(d));
    }
    std::vector<Diagnostic>& All() { return m_found; }

private:
    std::vector<Diagnostic> m_found;
};

}  // namespace ledctl

#endif

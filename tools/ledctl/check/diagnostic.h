// One problem the check finds in a document: where it is, what is wrong and
// what the plugin will do about it.
//
//   FILE:LINE:COL: error: PATH: what is wrong; what the plugin does
//   FILE:LINE:COL: warning: PATH: ...
//
// PATH is the JSON path of the key ("params.contents[1].triggerShow.fontConfig.size",
// list elements counted from 0); a problem of the whole document has none.
#ifndef LEDCTL_DIAGNOSTIC_H
#define LEDCTL_DIAGNOSTIC_H

#include <json/json.h>

#include <cstddef>
#include <string>

#include "source_text.h"

namespace ledctl {

enum class Severity { Error, Warning };

// The plugin's step that refuses a document for an error.
enum class RefusingStep {
    None,    // a warning: the plugin accepts what it finds
    Intake,  // SetRemoteConfig returns -1, with the parser's code
};

struct Diagnostic {
    Severity severity = Severity::Error;
    RefusingStep refusal = RefusingStep::None;
    std::string code;  // the parser's code for an intake refusal ("0x04335385")
    std::string path;
    size_t offset = 0;  // byte offset in the document, for the position
    Position position;
    std::string message;        // what is wrong; what the plugin does
    std::string what;           // what is wrong, alone
    size_t order = 0;           // found as the n-th
    bool pluginReason = false;  // the problem the plugin stops at and refuses the document for
};

// "FILE:LINE:COL: error: PATH: MESSAGE", the control characters of path and
// message escaped (printable_text.h); file is given as it is to be shown
// (DocumentLabel).
// With colour, "error:" in bold red and "warning:" in bold magenta, as
// compilers colour theirs.
std::string FormatDiagnostic(const std::string& file, const Diagnostic& d, bool colour = false);
// {"severity", "path", "line", "column", "message", "code"}
Json::Value DiagnosticJson(const Diagnostic& d);

}  // namespace ledctl

#endif

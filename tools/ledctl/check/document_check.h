// The check of a display document without sending it: every problem for
// which the plugin would refuse the document, and what it would accept but
// probably not as meant, each with the JSON path of its key and its line and
// column in the file.
//
// The document is read by the plugin's own core (the parser and the frame
// builder the plugin is built from), which reports what it decides; the
// check words those reports and adds only what belongs to the source text:
// where each key is written, a byte-order mark, keys given twice or unknown,
// text after the document.
//
// Errors are what makes the plugin refuse the document (SetRemoteConfig
// returns -1): what its parser cannot read, and lines it could never lay out
// and send. Warnings are what the plugin accepts silently.
#ifndef LEDCTL_DOCUMENT_CHECK_H
#define LEDCTL_DOCUMENT_CHECK_H

#include <cstddef>
#include <string>
#include <vector>

#include "diagnostic.h"

namespace ledctl {

struct CheckResult {
    std::vector<Diagnostic> diagnostics;  // in the order of their positions
    bool accepted = false;                // the plugin's core accepts the document
    std::string code;                     // the code it refuses it with ("0x04335385"), else empty
    bool carriesText = false;             // accepted, and some line has text: the plugin would send it

    size_t Errors() const;
    size_t Warnings() const;
    // The error the plugin refuses the document for at intake (the problem
    // its parser or layout stops at), else the first error; null when none.
    const Diagnostic* IntakeRefusal() const;
};

CheckResult CheckDocument(const std::string& bytes);

}  // namespace ledctl

#endif

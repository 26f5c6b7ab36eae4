// The check of a display document without sending it: every problem the
// plugin would refuse the document for, and what it would accept but
// probably not as meant, each with the JSON path of its key and its line and
// column in the file.
//
// Errors are what makes the plugin refuse the document (SetRemoteConfig
// returns -1): what its parser cannot read, and lines it could never lay out
// and send. Warnings are what the plugin accepts
// silently: unknown keys, colours and show modes that fall back, text that
// does not fit its area, alignment that moves text out of it, values cut to
// the width of their field on the wire.
#ifndef LEDCTL_DOCUMENT_CHECK_H
#define LEDCTL_DOCUMENT_CHECK_H

#include <cstddef>
#include <string>
#include <vector>

#include "character_set.h"
#include "diagnostic.h"

namespace ledctl {

struct CheckResult {
    std::vector<Diagnostic> diagnostics;  // in the order of their positions
    bool carriesText = false;             // some line has text: the plugin would send it

    size_t Errors() const;
    size_t Warnings() const;
    // The error the plugin refuses the document for at intake: the first one
    // with that parser code, else the first error; null when none.
    const Diagnostic* IntakeRefusal(const std::string& code) const;
};

CheckResult CheckDocument(const std::string& bytes, const CharacterSet& charset);

}  // namespace ledctl

#endif

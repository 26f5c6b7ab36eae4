/*
 * Turns what the checks report into Diagnostic records: Refused, Warning and Report each fill one
 * through the same helper and pass it to Add, which numbers it by its place in the list.
 */
#include "findings.h"

#include <cstdio>

namespace ledctl {
namespace {

Diagnostic MakeDiagnostic(Severity severity, RefusingStep refusal, int code, const Spot& at, const std::string& what,
                          const std::string& consequence) {
    Diagnostic d;
    d.what = what;
    d.severity = severity;
    d.refusal = refusal;
    // Zero stands for no code and leaves the text empty.
    d.code = code != 0 ? CodeText(code) : std::string();
    d.path = at.path;
    d.offset = at.offset;
    d.message = consequence.empty() ? what : what + "; " + consequence;
    return d;
}

}  // namespace

std::string CodeText(int code) {
    char buf[16];
    // The cast prints a negative code as its 32-bit pattern, so -1 gives 0xffffffff; ten
    // characters and the terminator fit in buf.
    snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(code));
    return buf;
}

void Findings::Refused(int code, const Spot& at, const std::string& message) {
    Add(MakeDiagnostic(Severity::Error, RefusingStep::Intake, code, at, message,
                       "the plugin refuses the document (code " + CodeText(code) + ")"));
}

void Findings::Warning(const Spot& at, const std::string& message) {
    Add(MakeDiagnostic(Severity::Warning, RefusingStep::None, 0, at, message, std::string()));
}

void Findings::Report(Severity severity, RefusingStep refusal, int code, const Spot& at, const std::string& what,
                      const std::string& consequence) {
    Add(MakeDiagnostic(severity, refusal, code, at, what, consequence));
}

}  // namespace ledctl

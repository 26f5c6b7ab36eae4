#include "diagnostic.h"

#include "printable_text.h"

namespace ledctl {

std::string FormatDiagnostic(const std::string& file, const Diagnostic& d, bool colour) {
    // The keys and values quoted come from the document: shown as safely as the
    // name, and the colour's escapes only put in afterwards.
    const std::string where =
        Printable(file + ":" + std::to_string(d.position.line) + ":" + std::to_string(d.position.column) + ": ");
    const char* severity = d.severity == Severity::Error ? "error:" : "warning:";
    const char* on = d.severity == Severity::Error ? "\x1b[1;31m" : "\x1b[1;35m";
    const std::string said = Printable((d.path.empty() ? std::string() : d.path + ": ") + d.message);
    return where + (colour ? on + std::string(severity) + "\x1b[0m" : std::string(severity)) + " " + said;
}

Json::Value DiagnosticJson(const Diagnostic& d) {
    Json::Value v(Json::objectValue);
    v["severity"] = d.severity == Severity::Error ? "error" : "warning";
    v["path"] = d.path;
    v["line"] = d.position.line;
    v["column"] = d.position.column;
    v["message"] = d.message;
    v["code"] = d.code.empty() ? Json::Value() : Json::Value(d.code);
    return v;
}

}  // namespace ledctl

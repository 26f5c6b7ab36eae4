#include "diagnostic.h"

#include "printable_text.h"

namespace ledctl {

std::string FormatDiagnostic(const std::string& file, const Diagnostic& d) {
    std::string s = file + ":" + std::to_string(d.position.line) + ":" + std::to_string(d.position.column) + ": ";
    s += d.severity == Severity::Error ? "error: " : "warning: ";
    if (!d.path.empty()) s += d.path + ": ";
    // The keys and values quoted come from the document: shown as safely as the name.
    return Printable(s + d.message);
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

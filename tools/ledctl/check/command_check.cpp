// check: whether the plugin accepts each document, and where every problem
// in it is. The verdict is the plugin's own; the diagnostics are the check's.
#include <iostream>

#include "command_setup.h"
#include "check_command.h"
#include "document_check.h"
#include "document_files.h"
#include "exit_codes.h"
#include "json_line.h"
#include "plugin_verdict.h"
#include "report_lines.h"

namespace ledctl {
namespace {

// Gives "1 error", "2 errors" and "0 errors"; the noun must form its plural with a plain s.
std::string Count(size_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

// Makes sure a refusal the check could not explain still shows as an error.
void AddPluginReason(const PluginVerdict& v, CheckResult& check) {
    // One error is enough to explain a refusal; warnings are not, so a refused document with
    // warnings alone still gets the extra diagnostic.
    if (v.accepted || check.Errors() > 0) return;
    Diagnostic d;
    d.position = Position();
    // Severity is left at its default, Error, so Errors() counts this entry, and the Intake mark
    // lets IntakeRefusal() find it.
    d.refusal = RefusingStep::Intake;
    d.code = v.code;
    d.what = "the plugin refuses the document (code " + v.code + ")";
    d.message = d.what + " for a reason the check does not know";
    // The list is sorted by offset and this entry has offset 0, so putting it first keeps the
    // order.
    check.diagnostics.insert(check.diagnostics.begin(), d);
}

// The verdict line, and whether the document passes.
bool Verdict(const PluginVerdict& v, const CheckResult& check, bool strict, std::string& line) {
    const size_t errors = check.Errors();
    const size_t warnings = check.Warnings();
    // The order of the tests decides the wording: the plugin's refusal comes first, then the
    // check's own errors, then warnings under --strict. With two warnings the line is "accepted, 2
    // warnings", or "refused under --strict: 2 warnings".
    if (!v.accepted) {
        line = "refused by the plugin (SetRemoteConfig returned -1" + (v.code.empty() ? "" : ", code " + v.code) + ")";
        return false;
    }
    if (errors > 0) {
        line = "accepted by the plugin, but " + Count(errors, "error") + " found";
        return false;
    }
    if (strict && warnings > 0) {
        line = "refused under --strict: " + Count(warnings, "warning");
        return false;
    }
    line = v.carriesText ? "accepted" : "accepted; it carries no text, so nothing would be sent";
    if (warnings > 0) line += ", " + Count(warnings, "warning");
    return true;
}

Json::Value VerdictJson(const Document& doc, const PluginVerdict& v, const CheckResult& check, bool passes) {
    Json::Value o(Json::objectValue);
    o["document"] = doc.name;
    // This is the command's answer and can differ from plugin.accepted below, for instance when
    // --strict turns down a document the plugin takes.
    o["verdict"] = passes ? "accepted" : "refused";
    Json::Value p(Json::objectValue);
    p["accepted"] = v.accepted;
    // An empty code is written as null, not as an empty string.
    p["code"] = v.code.empty() ? Json::Value() : Json::Value(v.code);
    o["plugin"] = p;
    o["carriesText"] = v.carriesText;
    // The explicit type picks one Json::Value constructor; a bare size_t is ambiguous on some
    // platforms.
    o["errors"] = static_cast<Json::UInt64>(check.Errors());
    o["warnings"] = static_cast<Json::UInt64>(check.Warnings());
    Json::Value list(Json::arrayValue);
    for (const Diagnostic& d : check.diagnostics) list.append(DiagnosticJson(d));
    o["diagnostics"] = list;
    // Null here, so that a reader finds the same keys as in the object of an unreadable document,
    // where it holds the text.
    o["reason"] = Json::Value();
    return o;
}

// A document that could not be read: before is the number of readable ones
// given before it.
struct Unreadable {
    size_t before;
    std::string name;
    std::string reason;
};

// The object of a document that could not be read, with the keys of the others.
Json::Value UnreadableJson(const Unreadable& u) {
    Json::Value o(Json::objectValue);
    o["document"] = u.name;
    o["verdict"] = "unreadable";
    // Null rather than an object, because the plugin never got to judge this document.
    o["plugin"] = Json::Value();
    o["carriesText"] = false;
    o["errors"] = 0;
    o["warnings"] = 0;
    o["diagnostics"] = Json::Value(Json::arrayValue);
    o["reason"] = u.reason;
    return o;
}

// Works in three passes: read every operand, let the plugin judge all readable documents together,
// then check and print them one by one. verdicts[i] must belong to docs[i]. A plugin failure
// returns before any verdict is printed and outranks unreadable files in the exit status.
int RunCheck(host::PluginLibrary& plugin, const CtlOptions& o) {
    // Every document that can be read is checked; each one that cannot is said.
    std::vector<Document> docs;
    std::vector<Unreadable> unreadable;
    for (size_t i = 0; i < o.operands.size(); ++i) {
        Document d;
        std::string error;
        if (ReadDocumentFile(o.operands[i], o.maxSize, d, error)) {
            docs.push_back(std::move(d));
        } else {
            std::cerr << "ledctl: " << CannotRead(o.operands[i], error) << std::endl;
            // docs.size() is the index the next readable document will get. For the operands good,
            // bad, good it is 1, so the bad one is printed just before docs[1].
            unreadable.push_back(Unreadable{docs.size(), o.operands[i], error});
        }
    }
    const int prepared = PreparePlugin(plugin);
    if (prepared != kExitOk) return prepared;
    std::string error;
    std::vector<PluginVerdict> verdicts;
    {
        DeliveryLog log;
        if (!JudgeDocuments(plugin, log, docs, verdicts, error)) {
            std::cerr << "ledctl: " << error << "\n";
            return kExitPlugin;
        }
    }
    int status = unreadable.empty() ? kExitOk : kExitFile;
    size_t next = 0;  // the next unreadable document, in the order given
    // Runs one step past the last document, so that unreadable ones given after it, or given
    // alone, are still printed.
    for (size_t i = 0; i <= docs.size(); ++i) {
        // Without --json nothing is printed here, since these documents were already named on
        // standard error while reading.
        for (; o.json && next < unreadable.size() && unreadable[next].before == i; ++next) {
            std::cout << JsonLine(UnreadableJson(unreadable[next])) << std::endl;
        }
        if (i == docs.size()) break;
        CheckResult check = CheckDocument(docs[i].text);
        // Must come before Verdict and VerdictJson, which both count the errors in check.
        AddPluginReason(verdicts[i], check);
        const std::string label = DocumentLabel(docs[i].name);
        std::string verdict;
        const bool passes = Verdict(verdicts[i], check, o.strict, verdict);
        const bool colour = ColouredLines(o);
        for (const Diagnostic& d : check.diagnostics) {
            // The flag is true for each diagnostic of a document that does not pass, so its
            // warnings go the same way as its errors and its verdict line.
            LinesFor(o, d.severity == Severity::Error || !passes) << FormatDiagnostic(label, d, colour) << "\n";
        }
        LinesFor(o, !passes) << label << ": " << verdict << std::endl;
        if (o.json) std::cout << JsonLine(VerdictJson(docs[i], verdicts[i], check, passes)) << std::endl;
        // An earlier unreadable file is not forgotten: its status, 4, ranks above the 5 of a
        // document that does not pass.
        if (!passes) status = MoreSerious(status, kExitRefused);
    }
    return status;
}

}  // namespace

const CommandSpec& CheckCommand() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The values are matched to the fields of CommandSpec by position alone.
    static const CommandSpec command = {
        "check",
        "[--strict] [--max-size SIZE] [--json] DOC...",
        "say whether the plugin accepts each display document,\n"
        "and where each problem in it is; nothing is sent",
        "Says for each display document whether the plugin accepts it, and where each\n"
        "problem in it is: one line per problem (FILE:LINE:COLUMN: error|warning: PATH:\n"
        "what is wrong; what the plugin does), then the verdict. The verdict is the\n"
        "plugin's own: each document goes to a device that is never connected, so\n"
        "nothing is sent. A document that cannot be read is reported and the others are\n"
        "checked all the same.",
        "one JSON object per document on standard output; the\nlines go to standard error",
        "Exit status: 0 every document passes, 3 the plugin cannot be loaded or fails,\n"
        "4 a document cannot be read, 5 a document does not pass, 7 standard output\n"
        "cannot be written; of several, the first in this order: 3, 4, 5.",
        kOptStrict | kOptMaxSize | kOptJson,
        false,
        false,
        Operands::Documents,
        true,
        RunCheck};
    return command;
}

}  // namespace ledctl

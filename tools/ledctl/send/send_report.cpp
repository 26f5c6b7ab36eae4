/*
 * Turns each finished send into a line of text, an optional JSON object and a share of the exit
 * status. Add formats the record first, then takes the lock to write it and to update the counts,
 * the late total and the status that Summary and ExitStatus read. RefusalOf supplies the checker's
 * diagnostic to both the line and the object, so the two name the same place in the document.
 * Summary and ExitStatus cover only the sends added so far, so they belong after the last Add.
 */
#include "send_report.h"

#include <cstdio>
#include <vector>

#include "document_files.h"
#include "exit_codes.h"
#include "json_line.h"
#include "printable_text.h"

namespace ledctl {
namespace {

std::string Seconds(double s) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

const char* OutcomeName(Delivery d) {
    switch (d) {
        case Delivery::Answered:
            return "answered";
        case Delivery::NoText:
            return "no text";
        case Delivery::Refused:
            return "refused";
        case Delivery::NotLaidOut:
            return "not laid out";
        case Delivery::NoAnswer:
            return "no answer";
        case Delivery::NotReached:
            return "not reached";
        case Delivery::NoWord:
            return "no word";
        default:
            return "plugin failed";
    }
}

// NoAnswer, NotReached and NoWord share the default, so a value added to Delivery counts as
// unreachable until it gets a case of its own.
int StatusOf(Delivery d) {
    switch (d) {
        case Delivery::Answered:
        case Delivery::NoText:
            return kExitOk;
        case Delivery::Refused:
        case Delivery::NotLaidOut:
            return kExitRefused;
        case Delivery::PluginFailed:
            return kExitPlugin;
        default:
            return kExitUnreachable;
    }
}

// "params.width, line 3 column 14: must be an integer, not a string ("128")"
std::string Where(const Diagnostic& d) {
    std::string s = d.path.empty() ? std::string() : d.path + ", ";
    return s + "line " + std::to_string(d.position.line) + " column " + std::to_string(d.position.column) + ": " +
           d.what;
}

}  // namespace

// Gives null for every outcome but Refused, and when no check was made, so callers must test the
// result before they use it.
const Diagnostic* RefusalOf(const SendRecord& rec, const CheckResult* check) {
    if (check == nullptr || rec.outcome != Delivery::Refused) return nullptr;
    return check->IntakeRefusal();
}

// Both streams are held by reference and must outlive the report. Without json, m_lines and m_out
// are the same stream.
SendReport::SendReport(bool json, bool quiet, int waitSeconds, std::ostream& out, std::ostream& err)
    : m_json(json), m_quiet(quiet), m_wait(waitSeconds), m_out(out), m_lines(json ? err : out) {}

std::string SendReport::Line(const SendRecord& rec, const CheckResult* check) const {
    std::string s = DocumentLabel(rec.document) + " -> " + rec.target + ": ";
    const Diagnostic* why = RefusalOf(rec, check);
    switch (rec.outcome) {
        case Delivery::Answered:
            s += "answered";
            // With --wait 10 and an answer after 12.34 s the line reads "answered late, after 12.3
            // s (--wait 10)".
            if (rec.late) s += " late, after " + Seconds(rec.seconds) + " (--wait " + std::to_string(m_wait) + ")";
            break;
        case Delivery::NoText:
            s += "accepted; it carries no text, so nothing is sent";
            break;
        case Delivery::Refused:
            s += "refused (" + rec.detail + (rec.code.empty() ? "" : ", code " + rec.code) + ")";
            if (why != nullptr) s += ": " + Where(*why);
            break;
        case Delivery::NotLaidOut:
            s += "accepted; not sent: its lines cannot be laid out (" + rec.detail + ")";
            break;
        case Delivery::NoAnswer:
            s += "reached the screen but no answer (" + rec.detail + ")";
            break;
        case Delivery::NotReached:
            s += "did not reach the screen (" + (rec.detail.empty() ? std::string("send failed") : rec.detail) + ")";
            break;
        case Delivery::NoWord:
            s += "no word of the send within " + std::to_string(kLongestSend.count()) + " s";
            break;
        case Delivery::PluginFailed:
            s += "not sent: " + rec.detail;
            break;
    }
    // The plugin's words and the document's keys are shown as safely as the name.
    return Printable(s);
}

Json::Value SendJson(const SendRecord& rec, const CheckResult* check) {
    Json::Value v(Json::objectValue);
    v["document"] = rec.document;
    v["target"] = rec.target;
    // Accepted speaks of the plugin's intake alone: it stays true for a document that could not be
    // laid out or never reached its screen.
    v["accepted"] = rec.outcome != Delivery::Refused && rec.outcome != Delivery::PluginFailed;
    if (rec.outcome == Delivery::Refused || rec.outcome == Delivery::NotLaidOut) {
        Json::Value r(Json::objectValue);
        r["stage"] = rec.outcome == Delivery::Refused ? "intake" : "layout";
        r["code"] = rec.code.empty() ? Json::Value() : Json::Value(rec.code);
        r["plugin"] = rec.detail;
        // For a layout failure this is null, so path, line, column and message are still present
        // in the object but hold JSON null.
        const Diagnostic* why = RefusalOf(rec, check);
        r["path"] = why != nullptr ? Json::Value(why->path) : Json::Value();
        r["line"] = why != nullptr ? Json::Value(why->position.line) : Json::Value();
        r["column"] = why != nullptr ? Json::Value(why->position.column) : Json::Value();
        r["message"] = why != nullptr ? Json::Value(why->what) : Json::Value();
        v["refusal"] = r;
    } else {
        v["refusal"] = Json::Value();
    }
    // NoAnswer counts as delivered because the frame went out whole, so delivered can be true
    // while answered is false.
    v["delivered"] = rec.outcome == Delivery::Answered || rec.outcome == Delivery::NoAnswer;
    v["answered"] = rec.outcome == Delivery::Answered;
    v["late"] = rec.late;
    v["outcome"] = OutcomeName(rec.outcome);
    v["detail"] = rec.detail;
    // A negative time means none was measured, as after a refusal or when no word came, and
    // becomes null instead of a misleading number.
    v["seconds"] = rec.seconds >= 0 ? Json::Value(rec.seconds) : Json::Value();
    return v;
}

void SendReport::Add(const SendRecord& rec, const CheckResult* check) {
    const std::string line = Line(rec, check);
    const std::string object = m_json ? JsonLine(SendJson(rec, check)) : std::string();
    const int status = StatusOf(rec.outcome);
    // The text is built before the lock is taken, so threads wait for each other only while
    // writing and counting. Holding it over both keeps lines from mixing and the three totals in
    // step.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_quiet || status != kExitOk) m_lines << line << std::endl;
    if (m_json) m_out << object << std::endl;
    ++m_counts[rec.outcome];
    if (rec.late) ++m_late;
    m_status = MoreSerious(m_status, status);
}

void SendReport::Summary() {
    // This table sets the order of the parts and is also what the total is summed from: an outcome
    // without an entry here would be missing from both.
    static const std::pair<Delivery, const char*> kOrder[] = {
        {Delivery::Answered, "shown"},
        {Delivery::NoText, "without text"},
        {Delivery::Refused, "refused"},
        {Delivery::NotLaidOut, "not laid out"},
        {Delivery::NoAnswer, "reached the screen but no answer"},
        {Delivery::NotReached, "did not reach the screen"},
        {Delivery::NoWord, "without word"},
        {Delivery::PluginFailed, "not sent"},
    };
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_quiet) return;
    size_t total = 0;
    std::vector<std::string> parts;
    for (const auto& o : kOrder) {
        const auto it = m_counts.find(o.first);
        if (it == m_counts.end()) continue;
        total += it->second;
        std::string part = std::to_string(it->second) + " " + o.second;
        // Late answers are part of the shown count, not added to it: three answers, one of them
        // late, and one refusal give "4 sends: 3 shown (1 late), 1 refused".
        if (o.first == Delivery::Answered && m_late > 0) part += " (" + std::to_string(m_late) + " late)";
        parts.push_back(part);
    }
    std::string s = std::to_string(total) + (total == 1 ? " send" : " sends");
    for (size_t i = 0; i < parts.size(); ++i) s += (i == 0 ? ": " : ", ") + parts[i];
    m_lines << s << std::endl;
}

int SendReport::ExitStatus() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_status;
}

}  // namespace ledctl

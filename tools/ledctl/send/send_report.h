// The report of show and watch: a line per document and screen as each send
// ends, a summary line, and with --json one JSON object per send instead
// (the lines then go to standard error). The exit status of many sends is
// that of the most serious outcome: a plugin failure (3), then a document
// that did not reach its screen or got no answer (6), then one refused (5);
// 0 when every document was shown or carried no text.
#ifndef LEDCTL_SEND_REPORT_H
#define LEDCTL_SEND_REPORT_H

#include <map>
#include <mutex>
#include <ostream>
#include <string>

#include "document_check.h"
#include "target_sender.h"

namespace ledctl {

class SendReport {
public:
    // json: objects to out, lines to err; otherwise lines to out. quiet: only
    // the lines of sends that went wrong, and no summary.
    SendReport(bool json, bool quiet, int waitSeconds, std::ostream& out, std::ostream& err);

    // Reports one send; check, when given, says where the document is wrong.
    // May be called from several threads.
    void Add(const SendRecord& rec, const CheckResult* check);
    // "6 sends: 5 shown, 1 refused"
    void Summary();
    int ExitStatus() const;

private:
    std::string Line(const SendRecord& rec, const CheckResult* check) const;

    bool m_json;
    bool m_quiet;
    int m_wait;
    std::ostream& m_out;
    std::ostream& m_lines;
    mutable std::mutex m_lock;
    std::map<Delivery, size_t> m_counts;
    size_t m_late = 0;
    int m_status = 0;
};

// The JSON object of one send (show --json).
Json::Value SendJson(const SendRecord& rec, const CheckResult* check);

// The document's error that the plugin refused it for, if the check found one.
const Diagnostic* RefusalOf(const SendRecord& rec, const CheckResult* check);

}  // namespace ledctl

#endif

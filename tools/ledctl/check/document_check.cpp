#include "document_check.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "Tarvel/DocumentParser.h"
#include "check_findings.h"
#include "check_observer.h"
#include "document_keys.h"
#include "findings.h"
#include "source_map.h"

namespace ledctl {

size_t CheckResult::Errors() const {
    return static_cast<size_t>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                             [](const Diagnostic& d) { return d.severity == Severity::Error; }));
}

size_t CheckResult::Warnings() const { return diagnostics.size() - Errors(); }

const Diagnostic* CheckResult::IntakeRefusal() const {
    const Diagnostic* first = nullptr;
    for (const Diagnostic& d : diagnostics) {
        if (d.refusal != RefusingStep::Intake) continue;
        if (d.pluginReason) return &d;
        if (first == nullptr || d.order < first->order) first = &d;
    }
    return first;
}

CheckResult CheckDocument(const std::string& bytes) {
    CheckResult result;
    // As the plugin reads it: the verdict, on a thread of its own while the
    // rest is read. Nothing watches, as nothing does in the plugin; a watcher
    // that stops where the plugin stops changes nothing but what is reported,
    // and is needed only for a refusal.
    int code = 0;
    bool anyText = false;
    std::thread verdict([&bytes, &code, &anyText] {
        DocRecord read;
        code = ReadDocument(bytes.data(), bytes.size(), "", nullptr, read);
        anyText = read.bAnyText;
    });
    // The source as its author wrote it, read meanwhile as well: with no
    // place cut, as most documents have none; read again for one that has.
    std::unique_ptr<SourceMap> uncut;
    std::thread source([&bytes, &uncut] { uncut.reset(new SourceMap(bytes, {})); });
    // Both joined on every way out.
    struct Joined {
        std::thread& thread;
        ~Joined() {
            if (thread.joinable()) thread.join();
        }
    } joinedVerdict{verdict}, joinedSource{source};

    // Read on past every problem, to report them all.
    CheckObserver all(true);
    {
        DocRecord doc;
        ReadDocument(bytes.data(), bytes.size(), "", &all, doc);
    }

    source.join();
    if (!all.Kept().cuts.empty()) uncut.reset(new SourceMap(bytes, all.Kept().cuts));
    const SourceMap& map = *uncut;
    Findings found;
    WordReports(all.Kept(), map, found);
    UnknownKeys(map, found);
    std::string path;
    size_t offset = 0;
    if (map.DuplicateKey(path, offset))
        found.Warning(Spot{path, offset}, "key given twice; the plugin uses the last value");
    for (const SourceMap::Leniency& l : map.Leniencies()) {
        std::string holder;
        map.ValueAt(l.offset, holder);
        found.Warning(Spot{holder, l.offset},
                      std::string(l.comment ? "a comment" : "a comma before the closing bracket") +
                          ": the plugin reads past it, but it is not JSON, and other JSON tools refuse the document");
    }
    const size_t after = map.TextAfterDocument();
    if (after != std::string::npos)
        found.Warning(Spot{"", after}, "text after the end of the document; the plugin ignores it");

    verdict.join();
    result.accepted = code == 0;
    result.code = code != 0 ? CodeText(code) : std::string();
    result.carriesText = result.accepted && anyText;
    result.diagnostics = std::move(found.All());
    if (!result.accepted) {
        // The plugin's own stop, worded the same way, marks its reason.
        CheckObserver stop(false);
        DocRecord stopped;
        ReadDocument(bytes.data(), bytes.size(), "", &stop, stopped);
        Findings reason;
        WordReports(stop.Kept(), map, reason);
        for (const Diagnostic& r : reason.All()) {
            if (r.severity != Severity::Error) continue;
            for (Diagnostic& d : result.diagnostics) {
                if (d.offset == r.offset && d.message == r.message) {
                    d.pluginReason = true;
                    break;
                }
            }
            break;
        }
    }
    // In the order of their places, those of one place in the order found:
    // the order sorted alone, then each diagnostic moved once.
    std::vector<size_t> order(result.diagnostics.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&result](size_t a, size_t b) {
        return result.diagnostics[a].offset < result.diagnostics[b].offset;
    });
    std::vector<Diagnostic> sorted;
    sorted.reserve(order.size());
    for (const size_t i : order) sorted.push_back(std::move(result.diagnostics[i]));
    result.diagnostics = std::move(sorted);
    for (Diagnostic& d : result.diagnostics) d.position = map.Source().At(d.offset);
    return result;
}

}  // namespace ledctl

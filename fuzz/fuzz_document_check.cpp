// Files as ledctl check reads them: whatever the bytes, the check ends, every
// diagnostic has a place inside the text, and every error names the step of
// the plugin that refuses the document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "document_check.h"
#include "fuzz_fail.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ledctl::CheckResult r = ledctl::CheckDocument(text);
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    for (const ledctl::Diagnostic& d : r.diagnostics) {
        if (d.offset > size) fuzz::Fail("a diagnostic beyond the text: " + d.message, data, size);
        if (d.position.line < 1 || d.position.line > lines || d.position.column < 1) {
            fuzz::Fail("a diagnostic at no place of the text: " + d.message, data, size);
        }
        if (d.message.empty()) fuzz::Fail("a diagnostic without a message", data, size);
        if (d.severity == ledctl::Severity::Error && d.refusal == ledctl::RefusingStep::None) {
            fuzz::Fail("an error no step of the plugin refuses: " + d.message, data, size);
        }
    }
    if ((r.Errors() > 0) != (r.IntakeRefusal() != nullptr)) fuzz::Fail("errors without a refusal", data, size);
    if (r.accepted && r.Errors() > 0) fuzz::Fail("an error in a document the plugin accepts", data, size);
    if (!r.accepted && r.Errors() == 0) fuzz::Fail("a refused document without an error", data, size);
    return 0;
}

// Files as ledctl check reads them: whatever the bytes, the check ends, every
// diagnostic has a place inside the text, and every error names the step of
// the plugin that refuses the document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "document_check.h"
#include "fuzz_fail.h"
#include "source_text.h"

namespace {

// Stands in for the plugin's conversion: ASCII, the CJK ideographs and the
// full-width forms have a GB2312 code, nothing else does.
class SomeCharacters : public ledctl::CharacterSet {
public:
    bool HasGb2312Code(const std::string& utf8Char) const override {
        const long cp = ledctl::DecodeUtf8At(utf8Char, 0).codePoint;
        return (cp > 0 && cp < 0x80) || (cp >= 0x4E00 && cp <= 0x9FA5) || (cp >= 0xFF01 && cp <= 0xFF5E);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ledctl::CheckResult r = ledctl::CheckDocument(text, SomeCharacters());
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    for (const ledctl::Diagnostic& d : r.diagnostics) {
        if (d.offset > size) fuzz::Fail("a diagnostic beyond the text: " + d.message, data, size);
        if (d.position.line < 1 || d.position.line > lines || d.position.column < 1) {
            fuzz::Fail("a diagnostic at no place of the text: " + d.message, data, size);
        }
        if (d.message.empty()) fuzz::Fail("a diagnostic without a message", data, size);
        if (d.severity == ledctl::Severity::Error && d.refusal == ledctl::Refusal::None) {
            fuzz::Fail("an error no step of the plugin refuses: " + d.message, data, size);
        }
    }
    if ((r.Errors() > 0) != (r.IntakeRefusal("") != nullptr)) fuzz::Fail("errors without a refusal", data, size);
    return 0;
}

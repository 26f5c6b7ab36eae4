// The codes with which the parser refuses a document, and what each means,
// as the plugin's log line ("[errorcode=0x04335385] ...") and ledctl tell
// them. The header needs nothing else of the plugin: a tool may include it
// alone.
#ifndef TARVEL_DOCUMENT_CODE_H
#define TARVEL_DOCUMENT_CODE_H

#include <cstdint>

namespace DocumentCode {

// Empty or unparseable text, or an integer key that is missing or not an integer.
constexpr int32_t kValue = 0x04335385;
// Root or "params" not an object, a text key or "contents" missing or of the
// wrong type, or any holder (object or array) of the wrong kind.
constexpr int32_t kStructure = 0x04335017;

// A refusal code and what it means to whoever wrote the document.
struct Meaning {
    int32_t iCode;
    const char* pszMeaning;
};

// clang-format off
constexpr Meaning kMeanings[] = {
    {kValue,     "not JSON, or an integer field (width, height, column...) missing or of another type"},
    {kStructure, "the root or params not an object, or a text field or contents missing or of the wrong type"},
};
// clang-format on

// What a refusal code means; null for a code the parser does not give.
constexpr const char* MeaningOf(int32_t code) {
    for (const Meaning& m : kMeanings) {
        if (m.iCode == code) return m.pszMeaning;
    }
    return nullptr;
}

}  // namespace DocumentCode

#endif

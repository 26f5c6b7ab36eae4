/*
 * Turns an error code into its text through a map that the constructor fills from the public code
 * list; an unlisted code or an unavailable table gives "", so callers can print the result
 * unchecked.
 */
#include "plugin/plugin_error.h"

const char* ErrCode2Str::getErrorStr(int code) const {
    std::map<int, const char*>::const_iterator it = errCode2StrMap.find(code);
    return it != errCode2StrMap.end() ? it->second : "";
}

const char* ErrCodeText(int code) {
    ErrCode2Str* table = ErrCode2Str::instance();
    return table != nullptr ? table->getErrorStr(code) : "";
}

void ErrCode2Str::InitErrCode2StrMap() {
    // Every code of the public list, in code order.
    static const struct {
        int code;
        const char* text;
    } kTexts[] = {
#define ERROR_TEXT_ENTRY(name, code, text) {name, text},
        DEV_ERROR_LIST(ERROR_TEXT_ENTRY)
#undef ERROR_TEXT_ENTRY
    };
    // A code listed twice would keep its later text.
    for (const auto& entry : kTexts) {
        errCode2StrMap[entry.code] = entry.text;
    }
}

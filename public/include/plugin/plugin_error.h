// Error codes' texts, and the error line every failing operation writes before
// it returns its code.
#ifndef PLUGIN_ERROR_H
#define PLUGIN_ERROR_H

#include <map>

#include "dev/DEV_Types.h"
#include "utils/log.h"
#include "utils/log_lines.h"
#include "utils/singleton.h"

class ErrCode2Str : public singleton<ErrCode2Str> {
public:
    ~ErrCode2Str() override {}

    // The code's text, or "" for a code without one. Valid for the process's life.
    const char* getErrorStr(int code) const;

private:
    friend class singleton<ErrCode2Str>;
    ErrCode2Str() { InitErrCode2StrMap(); }
    void InitErrCode2StrMap();

    std::map<int, const char*> errCode2StrMap;
};

// The text of a code, "" when the table is unavailable or has none.
const char* ErrCodeText(int code);

// "[func:line] [0x0190003e] - [errorcode=0x%08x] %s" for the calling function.
#define LOG_ERRCODE(code) LOG_ERROR(LOGLINE_ERROR_CODE, static_cast<unsigned>(code), ErrCodeText(code))
// The same line with a second detail text: "... %s, %s".
#define LOG_ERRCODE_DETAIL(code, detail) \
    LOG_ERROR(LOGLINE_ERROR_CODE_DETAIL, static_cast<unsigned>(code), ErrCodeText(code), (detail))
// The same line under an explicit function name.
#define LOG_ERRCODE_AS(func, code) \
    LOG_ERROR_AS(func, LOGLINE_ERROR_CODE, static_cast<unsigned>(code), ErrCodeText(code))

#endif

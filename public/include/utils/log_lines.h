// The plugin's log lines that tell what became of a document, a connection
// or a device, each format written once. The plugin writes them with these
// macros (string literals, so that the compiler checks every call's
// arguments against its format), and the readers of a host's log (ledctl's
// watch and log) read them with the same formats, through kLogLines.
//
// A line's text is what follows the logging prefix "[function:line] - " (or
// "[function:line] [tag] - " for errors).
#ifndef UTILS_LOG_LINES_H
#define UTILS_LOG_LINES_H

// ---- a document handed over (SetRemoteConfig, the parser)
#define LOGLINE_RECEIVED "[DEBUG] Device[%s] SetRemoteConfig data is[%.*s]"
#define LOGLINE_LINE_TEXT "Zemble Device[%s] current show text is [%s][%s]"
#define LOGLINE_PARSE_FAILED "ParseConfigXml fail! ConfigXml = [ %.*s ]"
#define LOGLINE_INTAKE_FAILED "Device[%s] SetRemoteConfig fail! %s"
#define LOGLINE_QUEUED "Device[%s] current showText buffer size = [%d][%d]"
#define LOGLINE_ERROR_CODE "[errorcode=0x%08x] %s"
#define LOGLINE_ERROR_CODE_DETAIL "[errorcode=0x%08x] %s, %s"
// Where the conversion to GB2312 ends the document: the byte offset in the
// document as given, then what stands there: "U+20AC has no GB2312 code",
// "escape of U+D800, which is no character" (a lone surrogate) or "byte FF
// is not UTF-8" (at most four bytes told).
#define LOGLINE_TEXT_CUT "Device[%s] document text cut at byte %d: %s"

// ---- a device's connection and its end
#define LOGLINE_CONNECTING "Current connect url = [%s] "
// Connect's, once its thread runs, and the device manager's when it adds a device.
#define LOGLINE_DEVICE_ADDED "Device[%s] add suc."
#define LOGLINE_LEFT_QUEUED "[WARN] Device[%s] %d documents still queued at DisConnect: the next Connect sends them."
#define LOGLINE_DESTROYED_QUEUED "Device[%s] destroyed with %d documents queued: they are never sent."
#define LOGLINE_BATCH_DROPPED "Device[%s] batch dropped: out of memory."
#define LOGLINE_THREAD_STOPPED "[WARN] Device[%s] flush LED thread is stop."
#define LOGLINE_THREAD_END "Device[%s] Flush led thread end."

// ---- the status probe (GetStatus)
#define LOGLINE_PROBE_NOT_MADE "Device [ip=%s,port=%d] status probe not made: %s"
#define LOGLINE_PROBE_FAILED "Device [ip=%s,port=%d] Connect fail."

// ---- a send (the flush thread, the frame builder)
#define LOGLINE_SEND_START_V5 "Device[%s] start V5 to send text[size=%d] to led by net."
#define LOGLINE_SEND_START_V6 "Device[%s] start V6 to send text[size=%d] to led by net."
#define LOGLINE_FRAME_V5 "Send v5 Data[%s]."
#define LOGLINE_FRAME_V6 "Send v6 Data[%s] orinal Date is [%s] ProTotalLength is[%d]."
#define LOGLINE_NOT_LAID_OUT "[WARN] Device[%s] param is err."
#define LOGLINE_SEND_SUCCEEDED "send led % ssuccess"
#define LOGLINE_SEND_FAILED "send led %s failed"

// ---- why a line cannot be laid out (the layout)
#define LOGLINE_FONT_TOO_SMALL "[WARN] Device[%s] param is err. iFontSize[%d] < 2"
#define LOGLINE_TOO_NARROW "[WARN] Device[%s] param is err. stArea.iLength[%d] < iFontSize[%d]"
#define LOGLINE_TOO_LOW "[WARN] Device[%s] param is err. stArea.iHeight[%d] < iFontSize[%d]"
#define LOGLINE_ENDS_BEFORE_BEGINS "[WARN] Device[%s] param is err. end[%d,%d] before begin[%d,%d]"
#define LOGLINE_OFF_SCREEN "[WARN] Device[%s] param is err. begin[%d,%d] off the screen"
#define LOGLINE_NO_TEXT "[WARN] Device[%s] show content is empty."
#define LOGLINE_NO_CELL "[WARN] Device[%s] param is err. iSize[%d] < 1"
#define LOGLINE_EMPTY_ROW "[WARN] Device[%s] param is err. iAreaWidth[%d] holds no byte of iSize[%d]"
// and two of its progress lines
#define LOGLINE_ALIGN_SKIPPED "[WARN] Device[%s] GetverAlign skipped, m_iSecFontSize is 0"
#define LOGLINE_NO_BREAK "[WARN] Device[%s] npos:[%d]iPosNext"

// ---- the exchange with the screen (the transport)
// Before the Connect line when the connection was never tried for a cause of
// this host (no descriptor, no memory, no local port): the system's words.
#define LOGLINE_CONNECTION_NOT_MADE "Device[%s] connection not made: %s"
#define LOGLINE_CONNECT_FAILED "Connect[%s:%d] fail."
#define LOGLINE_SEND_DATA_FAILED "SendData[%s:%d] fail."
#define LOGLINE_RECV_DATA_FAILED "RecvData[%s:%d] fail."
#define LOGLINE_ANSWER "RecvData info is [%s]."
#define LOGLINE_ADDRESS_UNUSABLE "addr is unuseful"
#define LOGLINE_FCNTL_FAILED "fcntl fail.with error:%s"
#define LOGLINE_CONNECT_TIMED_OUT "connect time out. error:%s."
#define LOGLINE_FCNTL_RESTORE_FAILED "fcntl"
#define LOGLINE_SEND_WAIT_FAILED "SendData select fail. error:%s."
#define LOGLINE_SEND_CALL_FAILED "send fail. error:%s."
#define LOGLINE_RECV_WAIT_FAILED "RecvData select fail. err:%s Message:%s"
#define LOGLINE_RECV_CALL_FAILED "recv fail. err:%s  nRetSelect <= 0"

namespace LogLines {

// Each line of the catalogue, by name.
enum class Line {
    Received,
    LineText,
    ParseFailed,
    IntakeFailed,
    Queued,
    ErrorCode,
    ErrorCodeDetail,
    TextCut,
    Connecting,
    DeviceAdded,
    LeftQueued,
    DestroyedQueued,
    BatchDropped,
    ThreadStopped,
    ThreadEnd,
    ProbeNotMade,
    ProbeFailed,
    SendStartV5,
    SendStartV6,
    FrameV5,
    FrameV6,
    NotLaidOut,
    SendSucceeded,
    SendFailed,
    FontTooSmall,
    TooNarrow,
    TooLow,
    EndsBeforeBegins,
    OffScreen,
    NoText,
    NoCell,
    EmptyRow,
    AlignSkipped,
    NoBreak,
    ConnectionNotMade,
    ConnectFailed,
    SendDataFailed,
    RecvDataFailed,
    Answer,
    AddressUnusable,
    FcntlFailed,
    ConnectTimedOut,
    FcntlRestoreFailed,
    SendWaitFailed,
    SendCallFailed,
    RecvWaitFailed,
    RecvCallFailed,
};

struct Entry {
    Line line;
    const char* format;  // the printf format of the line's text
};

// clang-format off
inline constexpr Entry kLogLines[] = {
    {Line::Received, LOGLINE_RECEIVED},
    {Line::LineText, LOGLINE_LINE_TEXT},
    {Line::ParseFailed, LOGLINE_PARSE_FAILED},
    {Line::IntakeFailed, LOGLINE_INTAKE_FAILED},
    {Line::Queued, LOGLINE_QUEUED},
    {Line::ErrorCode, LOGLINE_ERROR_CODE},
    {Line::ErrorCodeDetail, LOGLINE_ERROR_CODE_DETAIL},
    {Line::TextCut, LOGLINE_TEXT_CUT},
    {Line::Connecting, LOGLINE_CONNECTING},
    {Line::DeviceAdded, LOGLINE_DEVICE_ADDED},
    {Line::LeftQueued, LOGLINE_LEFT_QUEUED},
    {Line::DestroyedQueued, LOGLINE_DESTROYED_QUEUED},
    {Line::BatchDropped, LOGLINE_BATCH_DROPPED},
    {Line::ThreadStopped, LOGLINE_THREAD_STOPPED},
    {Line::ThreadEnd, LOGLINE_THREAD_END},
    {Line::ProbeNotMade, LOGLINE_PROBE_NOT_MADE},
    {Line::ProbeFailed, LOGLINE_PROBE_FAILED},
    {Line::SendStartV5, LOGLINE_SEND_START_V5},
    {Line::SendStartV6, LOGLINE_SEND_START_V6},
    {Line::FrameV5, LOGLINE_FRAME_V5},
    {Line::FrameV6, LOGLINE_FRAME_V6},
    {Line::NotLaidOut, LOGLINE_NOT_LAID_OUT},
    {Line::SendSucceeded, LOGLINE_SEND_SUCCEEDED},
    {Line::SendFailed, LOGLINE_SEND_FAILED},
    {Line::FontTooSmall, LOGLINE_FONT_TOO_SMALL},
    {Line::TooNarrow, LOGLINE_TOO_NARROW},
    {Line::TooLow, LOGLINE_TOO_LOW},
    {Line::EndsBeforeBegins, LOGLINE_ENDS_BEFORE_BEGINS},
    {Line::OffScreen, LOGLINE_OFF_SCREEN},
    {Line::NoText, LOGLINE_NO_TEXT},
    {Line::NoCell, LOGLINE_NO_CELL},
    {Line::EmptyRow, LOGLINE_EMPTY_ROW},
    {Line::AlignSkipped, LOGLINE_ALIGN_SKIPPED},
    {Line::NoBreak, LOGLINE_NO_BREAK},
    {Line::ConnectionNotMade, LOGLINE_CONNECTION_NOT_MADE},
    {Line::ConnectFailed, LOGLINE_CONNECT_FAILED},
    {Line::SendDataFailed, LOGLINE_SEND_DATA_FAILED},
    {Line::RecvDataFailed, LOGLINE_RECV_DATA_FAILED},
    {Line::Answer, LOGLINE_ANSWER},
    {Line::AddressUnusable, LOGLINE_ADDRESS_UNUSABLE},
    {Line::FcntlFailed, LOGLINE_FCNTL_FAILED},
    {Line::ConnectTimedOut, LOGLINE_CONNECT_TIMED_OUT},
    {Line::FcntlRestoreFailed, LOGLINE_FCNTL_RESTORE_FAILED},
    {Line::SendWaitFailed, LOGLINE_SEND_WAIT_FAILED},
    {Line::SendCallFailed, LOGLINE_SEND_CALL_FAILED},
    {Line::RecvWaitFailed, LOGLINE_RECV_WAIT_FAILED},
    {Line::RecvCallFailed, LOGLINE_RECV_CALL_FAILED},
};
// clang-format on

// The catalogue's format of that line.
constexpr const char* FormatOf(Line line) {
    for (const Entry& e : kLogLines) {
        if (e.line == line) return e.format;
    }
    return "";
}

}  // namespace LogLines

#endif

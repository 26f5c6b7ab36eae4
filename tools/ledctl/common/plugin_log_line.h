// What one of the plugin's log lines says about a document or a send: the
// message (as the logging library hands it over, "[Func:57] - text" or
// "[Func:57] [0x0190003e] - text") read into the event it records and the
// values it carries. Both ledctl's watch on its own sends (delivery_log.h)
// and ledctl log read the lines through it.
//
// The lines of one document's journey, in the order the plugin writes them:
//   host thread:  "[DEBUG] Device[ADDR] SetRemoteConfig data is[DOC]"
//                 per line of the document "Zemble Device[ADDR] current show text is [T][T]"
//                 the layout's "[WARN] Device[ADDR] param is err. WHY" when a line cannot be laid out
//                 refused: "[errorcode=0x04335385] " (ParseConfig), "ParseConfigXml fail! ..."
//                 queued:  "Device[ADDR] current showText buffer size = [0][N]"
//   flush thread: "Device[ADDR] start V6 to send text[size=N] to led by net."
//                 "Send v6 Data[HEX] orinal Date is [HEX] ..." (V5: "Send v5 Data[HEX].")
//                 the transport's "connect time out. ...", "Connect[ADDR:PORT] fail.", ...
//                 "RecvData info is [HEX]." (the answer)
//                 "send led ADDRsuccess" or "send led ADDR failed"
// ADDR is empty in the host thread's lines of a document handed over before
// Connect; Connect then writes "Current connect url = [URL] " on that thread,
// before the flush thread starts, and "Device[ADDR] add suc." after.
#ifndef LEDCTL_PLUGIN_LOG_LINE_H
#define LEDCTL_PLUGIN_LOG_LINE_H

#include <string_view>

#include "utils/log_lines.h"

namespace ledctl {

enum class PluginEvent {
    Other,            // a line of no interest here
    Received,         // a document arrived: address, text (the document, perhaps cut)
    LineText,         // the parser's text of one line: address, text
    DeviceWarning,    // "[WARN] Device[ADDR] TEXT" but "param is err." alone: address, text
    ParserCode,       // the parser refused the document: text "0x04335385"
    ErrorCode,        // another function's error code: text "0x82000007", detail its words
    Refused,          // "ParseConfigXml fail!": the document is refused
    IntakeFailed,     // "Device[ADDR] SetRemoteConfig fail! WHY": address, text
    Queued,           // address, number: documents in the queue
    Connecting,       // "Current connect url = [URL] ": address, the URL's Target (empty without one)
    Connected,        // Connect took the address: address
    SendStart,        // address, text "V5" or "V6", number: lines
    FrameDump,        // text: the hexadecimal dump of the frame buffer
    NotLaidOut,       // "[WARN] Device[ADDR] param is err.": address; nothing is sent
    TransportNote,    // the transport's own line about a failed step: text
    StepFailed,       // "Connect[ADDR:PORT] fail." and the same of SendData, RecvData: address, text the step
    AnswerDump,       // text: the hexadecimal dump of the answer buffer
    SendSucceeded,    // address
    SendFailed,       // address
    BatchDropped,     // address: a document dropped for want of memory
    ThreadEnd,        // "Device[ADDR] Flush led thread end.": address
    LeftQueued,       // DisConnect left documents queued: address, number
    DestroyedQueued,  // DestroyInstance dropped the documents queued: address, number
};

struct PluginLine {
    PluginEvent event = PluginEvent::Other;
    std::string_view function;  // "SetRemoteConfig"
    std::string_view body;      // the text after the prefix
    std::string_view address;
    std::string_view text;
    std::string_view detail;  // a transport note: the system's words ("Connection reset by peer")
    long number = 0;
    LogLines::Line line = LogLines::Line::Received;  // the catalogue's line read (event Other: none)
};

// The views point into message.
PluginLine ReadPluginLine(std::string_view message);

// A log line without its "[function:line] - " or "[function:line] [tag] - " prefix.
std::string_view MessageBodyOf(std::string_view message);

}  // namespace ledctl

#endif

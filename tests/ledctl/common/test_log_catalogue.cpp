// The catalogue of the plugin's log lines read back by ledctl: every line
// written through the logging library with the catalogue's own format, as
// the plugin writes it, and read with ReadPluginLine into the event it
// records.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "log_capture.h"
#include "plugin_log_line.h"
#include "utils/log.h"
#include "utils/log_lines.h"

namespace {

using ledctl::PluginEvent;
using LogLines::Line;

// What each line of the catalogue tells a reader; a line added to the
// catalogue fails here until it is given its reading.
const std::map<Line, PluginEvent>& Expected() {
    // Built once, on the first call, and shared by both tests. Several lines may map to one event,
    // as SendStartV5 and SendStartV6 do, so the table can be read only from line to event.
    static const std::map<Line, PluginEvent> expected = {
        {Line::Received, PluginEvent::Received},
        {Line::LineText, PluginEvent::LineText},
        {Line::ParseFailed, PluginEvent::Refused},
        {Line::IntakeFailed, PluginEvent::IntakeFailed},
        {Line::Queued, PluginEvent::Queued},
        {Line::ErrorCode, PluginEvent::ErrorCode},
        {Line::ErrorCodeDetail, PluginEvent::ErrorCode},
        {Line::TextCut, PluginEvent::Other},
        {Line::Connecting, PluginEvent::Connecting},
        {Line::DeviceAdded, PluginEvent::Connected},
        {Line::LeftQueued, PluginEvent::LeftQueued},
        {Line::DestroyedQueued, PluginEvent::DestroyedQueued},
        {Line::BatchDropped, PluginEvent::BatchDropped},
        {Line::ThreadStopped, PluginEvent::DeviceWarning},
        {Line::ThreadEnd, PluginEvent::ThreadEnd},
        {Line::ProbeNotMade, PluginEvent::Other},
        {Line::ProbeFailed, PluginEvent::Other},
        {Line::SendStartV5, PluginEvent::SendStart},
        {Line::SendStartV6, PluginEvent::SendStart},
        {Line::FrameV5, PluginEvent::FrameDump},
        {Line::FrameV6, PluginEvent::FrameDump},
        {Line::NotLaidOut, PluginEvent::NotLaidOut},
        {Line::SendSucceeded, PluginEvent::SendSucceeded},
        {Line::SendFailed, PluginEvent::SendFailed},
        {Line::FontTooSmall, PluginEvent::DeviceWarning},
        {Line::TooNarrow, PluginEvent::DeviceWarning},
        {Line::TooLow, PluginEvent::DeviceWarning},
        {Line::EndsBeforeBegins, PluginEvent::DeviceWarning},
        {Line::OffScreen, PluginEvent::DeviceWarning},
        {Line::NoText, PluginEvent::DeviceWarning},
        {Line::NoCell, PluginEvent::DeviceWarning},
        {Line::EmptyRow, PluginEvent::DeviceWarning},
        {Line::AlignSkipped, PluginEvent::DeviceWarning},
        {Line::NoBreak, PluginEvent::DeviceWarning},
        {Line::ConnectionNotMade, PluginEvent::TransportNote},
        {Line::ConnectFailed, PluginEvent::StepFailed},
        {Line::SendDataFailed, PluginEvent::StepFailed},
        {Line::RecvDataFailed, PluginEvent::StepFailed},
        {Line::Answer, PluginEvent::AnswerDump},
        {Line::AddressUnusable, PluginEvent::TransportNote},
        {Line::FcntlFailed, PluginEvent::TransportNote},
        {Line::ConnectTimedOut, PluginEvent::TransportNote},
        {Line::FcntlRestoreFailed, PluginEvent::TransportNote},
        {Line::SendWaitFailed, PluginEvent::TransportNote},
        {Line::SendCallFailed, PluginEvent::TransportNote},
        {Line::RecvWaitFailed, PluginEvent::TransportNote},
        {Line::RecvCallFailed, PluginEvent::TransportNote},
    };
    return expected;
}

// The address differs from the text so that the test can tell whether the reader took the address
// from its proper place in the line.
constexpr char kAddress[] = "127.0.9.1";
constexpr char kText[] = "TEXT";
constexpr int kNumber = 7;

// The conversions of a format, one letter each: s (%s), S (%.*s), d, x.
std::string Signature(const std::string& format) {
    // Picks the call that Write makes. For example, "Device[%s] %.*s" gives "sS" and "%08x" gives
    // "x".
    std::string sig;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t j = i + 1;
        while (j < format.size() && std::string(" .*0123456789").find(format[j]) != std::string::npos) ++j;
        // Only ".*" directly after the percent sign marks a length passed as an argument; a fixed
        // precision such as "%.2s" takes no extra argument and stays a plain s.
        const bool precision = format.compare(i + 1, 2, ".*") == 0;
        // Any other character is taken as it stands, so "%ld" gives l and "%%" gives a percent
        // sign. A format that ends in a lone percent sign adds a null character. Write has no call
        // for any of these and returns false.
        sig += format[j] == 's' && precision ? 'S' : format[j];
        // Continues after the conversion, so the second sign of "%%" does not start another one.
        i = j;
    }
    return sig;
}

// Writes the line through the logging library as the plugin's information
// lines go, with the address first where the line names one. False for a
// kind of format this test cannot fill yet.
bool Write(const char* text, const std::string& signature) {
    // The prefix has conversions of its own, filled by the "Connect" and 1 that start the
    // arguments of each call below. The signature covers only the line's own text, so its
    // arguments follow those two.
    const std::string format = LOG_INFO_FORMAT("") + std::string(text);
    const char* f = format.c_str();
    // The length for "%.*s" has to be an int, and the terminating null is not counted: 4 for
    // "TEXT".
    const int n = static_cast<int>(sizeof kText - 1);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // The comma operator makes the log call and then returns true. With the format warnings
    // switched off, the compiler does not check the arguments, so each branch must pass exactly
    // what its signature says, in number, type and order.
    if (signature.empty()) return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1), true;
    if (signature == "s") return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kAddress), true;
    if (signature == "S") return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, n, kText), true;
    // An S takes two arguments, the length and then the text, so two letters become three
    // arguments here.
    if (signature == "sS") return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kAddress, n, kText), true;
    if (signature == "ss") return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kAddress, kText), true;
    if (signature == "sss") {
        return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kAddress, kText, kText), true;
    }
    if (signature == "sd") return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kAddress, kNumber), true;
    if (signature == "sdd") {
        return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kAddress, kNumber, kNumber), true;
    }
    if (signature == "sdddd") {
        return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kAddress, 1, 2, 3, 4), true;
    }
    if (signature == "sds") {
        return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kAddress, kNumber, kText), true;
    }
    // The first string here is the text and not the address, unlike in the other branches that
    // begin with s. A "Device[%s]" line with this signature would therefore fail the address check
    // in the test below, unless it reads as Other.
    if (signature == "ssd") {
        return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, kText, kText, kNumber), true;
    }
    if (signature == "xs") return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, 0x82000007u, kText), true;
    if (signature == "xss") {
        return vxlog_format(VXLOG_LEVEL_INFO, "driver", f, "Connect", 1, 0x82000007u, kText, kText), true;
    }
#pragma GCC diagnostic pop
    // A new catalogue line with another mix of conversions ends up here, and the test then fails
    // with its signature, which tells what branch to add.
    return false;
}

TEST(LogCatalogue, EveryLineReadsBackAsTheEventItRecords) {
    for (const LogLines::Entry& e : LogLines::kLogLines) {
        // Adds the format to each failure in the loop, since the checks alone would not tell which
        // line of the catalogue they belong to.
        SCOPED_TRACE(e.format);
        const auto expected = Expected().find(e.line);
        // Has to stop the test, because expected is dereferenced further down.
        ASSERT_NE(expected, Expected().end()) << "a catalogue line without a reading in this test";
        // Created before the write and anew on each round, so that it holds this one line and
        // nothing from the rounds before.
        host::LogCapture capture;
        const std::string signature = Signature(e.format);
        ASSERT_TRUE(Write(e.format, signature)) << "no call for the conversions " << signature;
        const std::vector<host::LogLine> lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u);
        const ledctl::PluginLine l = ledctl::ReadPluginLine(lines[0].text);
        // The casts let GoogleTest print the two events as numbers when they differ.
        EXPECT_EQ(static_cast<int>(l.event), static_cast<int>(expected->second)) << lines[0].text;
        // A line that names a device names the address it was written with.
        if (signature[0] == 's' && std::string(e.format).find("Device[%s]") != std::string::npos &&
            l.event != PluginEvent::Other) {
            // Asked only of lines whose format has "Device[%s]" and that start with a string
            // conversion. Lines read as Other are left out, so their address is not checked.
            EXPECT_EQ(l.address, kAddress) << lines[0].text;
        }
    }
}

// The opposite direction of the test above, which finds a table entry for each catalogue line;
// this one finds a format for each table entry.
TEST(LogCatalogue, EveryLineOfTheTableIsInTheCatalogue) {
    for (const auto& [line, event] : Expected()) {
        EXPECT_STRNE(LogLines::FormatOf(line), "") << "line " << static_cast<int>(line);
    }
    // With both directions holding, equal sizes also mean that no line stands in the catalogue
    // twice, which the map lookups alone would not notice.
    EXPECT_EQ(Expected().size(), std::size(LogLines::kLogLines));
}

}  // namespace

// What Debian's tshark shows of a capture with the dissector loaded from the
// source tree: every message it found (a frame, an answer, padding, bytes
// that are no frame), its fields flattened by name, and its expert notes.
//
//   wiretest::TsharkRun run = wiretest::RunTshark(pcap);
//   ASSERT_TRUE(run.ok) << run.error;
//   for (const wiretest::Message& m : run.messages) ...
#ifndef TESTS_WIRESHARK_TSHARK_VIEW_H
#define TESTS_WIRESHARK_TSHARK_VIEW_H

#include <map>
#include <string>
#include <vector>

namespace wiretest {

using Fields = std::map<std::string, std::string>;

// Expert severities as tshark prints them.
constexpr long kSeverityNote = 0x00400000;
constexpr long kSeverityWarn = 0x00600000;
constexpr long kSeverityError = 0x00800000;

struct ExpertNote {
    std::string name;     // ledscreen.expert.*
    std::string message;  // the summary: one per kind of note
    std::string detail;   // what it found, with the values (the ledscreen.note it hangs under)
    long severity = 0;
};

struct Message {
    int packet = 0;   // frame.number of the packet that completed it
    int stream = -1;  // tcp.stream
    enum class Kind { Frame, Answer, Padding, Stray } kind = Kind::Frame;
    Fields fields;                 // the frame's, set-parameter and program fields (all but the sections')
    std::vector<Fields> sections;  // each section's fields, in order
    std::vector<ExpertNote> experts;

    std::string Field(const std::string& name) const;  // empty when absent
    bool Has(const std::string& name) const { return fields.count(name) != 0; }
    // Notes of at least that severity.
    std::vector<ExpertNote> NotesAtLeast(long severity) const;
};

struct TsharkRun {
    bool ok = false;
    std::string error;
    std::vector<Message> messages;
    size_t packets = 0;  // packets tshark printed (after the display filter)
    std::string errors;  // what tshark wrote to standard error
};

// tshark -r pcap with the dissector, TCP reassembly on, JSON output;
// displayFilter, when given, goes to -Y. extra: more tshark arguments.
TsharkRun RunTshark(const std::string& pcap, const std::string& displayFilter = std::string(),
                    const std::vector<std::string>& extra = {});

// The same with HOME set to home, whose .local/lib/wireshark/plugins is the
// personal Lua plugin folder.
TsharkRun RunTsharkAt(const std::string& home, const std::string& pcap,
                      const std::string& displayFilter = std::string(), const std::vector<std::string>& extra = {});

// What tshark with the dissector prints with those arguments (the capture,
// -T fields, -G fields, -z ...): false, with the reason in error, when it fails.
bool TsharkOutput(const std::vector<std::string>& args, std::string& out, std::string& error,
                  const std::string& home = std::string());

// Messages of one kind, in capture order.
std::vector<Message> OfKind(const TsharkRun& run, Message::Kind kind);

}  // namespace wiretest

#endif

/*
 * Runs tshark with the dissector script as a child process and turns its JSON into Message
 * records. RunTsharkAt builds the arguments, Tshark runs the command with standard error in a
 * temporary file, and LoadFault looks through that text before the exit status is considered. The
 * ledscreen layers of a packet then go through FromLayer, where Walk flattens the tree into
 * fields, sections and expert notes, and the fields found decide the kind. TsharkOutput shares the
 * run and its checks but hands back the plain text.
 */
#include "tshark_view.h"

#include <json/json.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "run_command.h"

namespace wiretest {
namespace {

const char kSection[] = "ledscreen.section";  // a subtree of its own (no value), one per section
const char kExpert[] = "_ws.expert";
const char kNote[] = "ledscreen.note";  // what a note found: its expert info hangs under it
const char kNoteTree[] = "ledscreen.note_tree";

// Takes one expert info or an array of them, which it unpacks by calling itself, so that each
// object becomes one note. Values that are neither are passed over.
void AddExpert(const Json::Value& v, std::vector<ExpertNote>& out, const std::string& detail) {
    if (v.isArray()) {
        for (const Json::Value& e : v) AddExpert(e, out, detail);
        return;
    }
    if (!v.isObject()) return;
    ExpertNote note;
    for (const std::string& key : v.getMemberNames()) {
        // The kind of note is told by the key itself, not by its value.
        if (key.rfind("ledscreen.expert.", 0) == 0) note.name = key;
    }
    note.message = v["_ws.expert.message"].asString();
    note.detail = detail;
    // A missing severity counts as 0. The text is read as decimal: "6291456" equals kSeverityWarn.
    // Text that does not start with a number makes stol throw.
    note.severity = std::stol(v.get("_ws.expert.severity", "0").asString());
    out.push_back(note);
}

// Walks a tree of the layer: plain values into fields, each section tree into
// a fields map of its own, expert notes into experts (with the text of the
// ledscreen.note they hang under, detail).
void Walk(const Json::Value& tree, Fields& fields, std::vector<Fields>& sections, std::vector<ExpertNote>& experts,
          const std::string& detail = std::string()) {
    // The maps and lists are shared through the recursion, so fields from any depth land side by
    // side, and a name met again overwrites the earlier value.
    for (const std::string& key : tree.getMemberNames()) {
        const Json::Value& v = tree[key];
        if (key == kExpert) {
            AddExpert(v, experts, detail);
        } else if (key == kNoteTree) {
            // One note, or (--no-duplicate-keys) a list of them beside a list of their texts.
            const Json::Value& texts = tree[kNote];
            if (v.isArray()) {
                for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
                    // Trees and texts are paired by position. A tree with no text at its index is
                    // still walked, with an empty detail.
                    const std::string text = texts.isArray() && i < texts.size() ? texts[i].asString() : "";
                    if (v[i].isObject()) Walk(v[i], fields, sections, experts, text);
                }
            } else if (v.isObject()) {
                Walk(v, fields, sections, experts, texts.isArray() ? texts[0].asString() : texts.asString());
            }
        } else if (key == kSection) {
            // A single section comes as a bare object; wrapping it in an array lets one loop serve
            // both forms.
            Json::Value list = v;
            if (!v.isArray()) {
                list = Json::Value(Json::arrayValue);
                list.append(v);
            }
            for (const Json::Value& s : list) {
                if (!s.isObject()) continue;
                Fields section;
                // Sections within a section are collected here and not passed on, but their expert
                // notes are kept because experts is the caller's own list.
                std::vector<Fields> nested;
                Walk(s, section, nested, experts, detail);
                sections.push_back(section);
            }
        } else if (v.isObject()) {
            Walk(v, fields, sections, experts, detail);
        } else if (v.isArray()) {
            for (const Json::Value& item : v) {
                if (item.isObject()) Walk(item, fields, sections, experts, detail);
            }
            // Of a field repeated as plain texts, the first value is kept. Objects in the array
            // have been walked above.
            if (!v.empty() && v[0].isString()) fields[key] = v[0].asString();
        } else {
            fields[key] = v.asString();
        }
    }
}

Message FromLayer(const Json::Value& layer, int packet, int stream) {
    Message m;
    m.packet = packet;
    m.stream = stream;
    Walk(layer, m.fields, m.sections, m.experts);
    // The order decides when a layer has fields of several kinds: one with both ledscreen.head and
    // ledscreen.padding is a Frame. Names found inside a section do not count, since they are not
    // in m.fields.
    if (m.Has("ledscreen.generation") || m.Has("ledscreen.head")) {
        m.kind = Message::Kind::Frame;
    } else if (m.Has("ledscreen.answer.head")) {
        m.kind = Message::Kind::Answer;
    } else if (m.Has("ledscreen.padding")) {
        m.kind = Message::Kind::Padding;
    } else {
        m.kind = Message::Kind::Stray;
    }
    return m;
}

}  // namespace

std::string Message::Field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

std::vector<ExpertNote> Message::NotesAtLeast(long severity) const {
    std::vector<ExpertNote> out;
    for (const ExpertNote& n : experts) {
        // Severities compare as numbers, so asking for kSeverityWarn (0x00600000) also returns
        // errors (0x00800000) and drops notes (0x00400000).
        if (n.severity >= severity) out.push_back(n);
    }
    return out;
}

namespace {

// tshark with the source tree's dissector; standard error (the warning about
// running as root, Lua errors) kept apart from the output.
int Tshark(const std::vector<std::string>& args, const std::string& home, std::string& out, std::string& err) {
    char errName[] = "/tmp/tshark-stderr-XXXXXX";
    // mkstemp creates the file under a unique name. The name is all that is needed, because the
    // shell opens the file itself for the redirection, so the descriptor is closed at once.
    const int fd = mkstemp(errName);
    if (fd >= 0) close(fd);
    // An assignment in front of the command sets HOME for this tshark alone and leaves the test's
    // own environment as it was. With an empty home, tshark inherits the current one.
    std::string command = home.empty() ? std::string() : "HOME=" + tooltest::ShellQuote(home) + " ";
    command += "tshark";
    // -G must come first.
    size_t first = 0;
    if (!args.empty() && args[0] == "-G") {
        // Moves -G and the report name after it ahead of -X: {"-G", "fields"} becomes tshark '-G'
        // 'fields' -X and the script. The loop further down goes on from first, so nothing is
        // passed twice.
        for (; first < args.size() && first < 2; ++first) command += " " + tooltest::ShellQuote(args[first]);
    }
    command += " -X " + tooltest::ShellQuote("lua_script:" DISSECTOR_PATH);
    for (size_t i = first; i < args.size(); ++i) command += " " + tooltest::ShellQuote(args[i]);
    tooltest::RunningCommand cmd(command + " 2>" + tooltest::ShellQuote(errName));
    const int status = cmd.Finish(out);
    // Read after Finish has returned the exit status, when tshark has written all it had to say.
    std::ifstream errIn(errName);
    err.assign((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
    remove(errName);
    return status;
}

// Why the run does not show the source tree's dissector at work, or empty.
std::string LoadFault(const std::string& err) {
    const std::string notUsed = std::string("ledscreen.lua: ") + DISSECTOR_PATH + " is not used";
    if (err.find("Lua: Error") == std::string::npos && err.find("two protocols") == std::string::npos &&
        err.find(notUsed) == std::string::npos) {
        return std::string();
    }
    std::string fault = "the dissector did not load";
    // The hint about an installed copy is added for these two texts; a Lua error alone is reported
    // without it.
    if (err.find(notUsed) != std::string::npos || err.find("two protocols") != std::string::npos) {
        fault +=
            " (an installed ledscreen.lua of an older release is loaded first: take it out of Wireshark's plugin "
            "folders to test the source tree's)";
    }
    return fault + ":\n" + err;
}

}  // namespace

bool TsharkOutput(const std::vector<std::string>& args, std::string& out, std::string& error, const std::string& home) {
    std::string err;
    const int status = Tshark(args, home, out, err);
    // Looked at before the status, so a script that failed to load fails the call even when tshark
    // exits with 0.
    error = LoadFault(err);
    if (!error.empty()) return false;
    if (status != 0) {
        error = "tshark exited with " + std::to_string(status) + ":\n" + err;
        return false;
    }
    return true;
}

TsharkRun RunTshark(const std::string& pcap, const std::string& displayFilter, const std::vector<std::string>& extra) {
    return RunTsharkAt(std::string(), pcap, displayFilter, extra);
}

TsharkRun RunTsharkAt(const std::string& home, const std::string& pcap, const std::string& displayFilter,
                      const std::vector<std::string>& extra) {
    TsharkRun run;
    // Walk relies on --no-duplicate-keys: repeated fields arrive as one array, whereas a JsonCpp
    // object could hold just one of several equal keys. -n keeps addresses and ports as numbers.
    std::vector<std::string> args = {
        "-n", "-o", "tcp.desegment_tcp_streams:TRUE", "-r", pcap, "-T", "json", "--no-duplicate-keys"};
    if (!displayFilter.empty()) {
        args.push_back("-Y");
        args.push_back(displayFilter);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out;
    const int status = Tshark(args, home, out, run.errors);
    run.error = LoadFault(run.errors);
    if (!run.error.empty()) return run;
    if (status != 0) {
        run.error = "tshark exited with " + std::to_string(status) + ":\n" + run.errors;
        return run;
    }
    Json::Value packets;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(out.data(), out.data() + out.size(), &packets, &errors) || !packets.isArray()) {
        run.error = "tshark's output is not a JSON array: " + errors + "\n" + out.substr(0, 2000);
        return run;
    }
    // Counts packets without a ledscreen layer too, so this can differ from the number of
    // messages. An empty array is a good run with no packets.
    run.packets = packets.size();
    for (const Json::Value& p : packets) {
        const Json::Value& layers = p["_source"]["layers"];
        const int number = std::stoi(layers["frame"].get("frame.number", "0").asString());
        // JsonCpp gives a null value for a missing layer, and get on that returns the default, so
        // a packet without TCP has stream -1.
        const int stream = std::stoi(layers["tcp"].get("tcp.stream", "-1").asString());
        const Json::Value& ls = layers["ledscreen"];
        // Several messages completed by one packet come as an array. They keep its order and share
        // the packet and stream numbers.
        if (ls.isArray()) {
            for (const Json::Value& layer : ls) run.messages.push_back(FromLayer(layer, number, stream));
        } else if (ls.isObject()) {
            run.messages.push_back(FromLayer(ls, number, stream));
        }
    }
    // Set at the very end, so the early returns above leave ok false with the reason in error.
    run.ok = true;
    return run;
}

std::vector<Message> OfKind(const TsharkRun& run, Message::Kind kind) {
    std::vector<Message> out;
    for (const Message& m : run.messages) {
        if (m.kind == kind) out.push_back(m);
    }
    return out;
}

}  // namespace wiretest

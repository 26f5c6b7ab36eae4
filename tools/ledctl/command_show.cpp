// show: connect, hand over each document and follow it to the screen, disconnect.
//
// The documents go one at a time: each is handed over and, when the plugin
// queued it, ledctl waits for the flush thread's word on its send before the
// next one. Sends are counted, so a word that comes late still goes with its
// own document.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "delivery_log.h"
#include "exit_codes.h"
#include "screen_device.h"

namespace ledctl {
namespace {

struct Document {
    std::string path;
    std::string text;
};

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return false;
    }
    text = all.str();
    return true;
}

const char* ParserCodeMeaning(const std::string& code) {
    if (code == "0x04335385") {
        return "empty or not JSON, a number that is missing or not an integer, or a line that cannot be laid out";
    }
    if (code == "0x04335017") return "a missing or wrongly typed object, list or text";
    return "";
}

// Hands one document over and reports what became of it; returns its exit
// status. queued counts the documents the plugin queued so far.
int ShowOne(ScreenDevice& device, DeliveryLog& log, const Document& doc, const CtlOptions& o, size_t& queued) {
    const size_t mark = log.Mark();
    const DEV_INT r = device.SetRemoteConfig(doc.text);
    std::cout << doc.path << ": ";
    if (r != 0) {
        std::cout << "refused (SetRemoteConfig returned " << r << ")";
        const std::string code = log.ParserCode(mark);
        if (!code.empty()) std::cout << ": document code " << code << ", " << ParserCodeMeaning(code);
        std::cout << std::endl;
        return kExitRefused;
    }
    if (!log.CarriedText(mark)) {
        std::cout << "accepted; it carries no text, so nothing is sent" << std::endl;
        return kExitOk;
    }
    std::cout << "accepted; " << std::flush;
    const SendResult sent = log.WaitForSend(o.target, queued++, std::chrono::seconds(o.waitSeconds));
    switch (sent.outcome) {
        case SendOutcome::Reached:
            std::cout << "reached the screen, which answered" << std::endl;
            return kExitOk;
        case SendOutcome::Failed:
            std::cout << "did not reach the screen (" << (sent.detail.empty() ? "send failed" : sent.detail) << ")"
                      << std::endl;
            return kExitUnreachable;
        case SendOutcome::NotLaidOut:
            std::cout << "not sent: its lines cannot be laid out (" << sent.detail << ")" << std::endl;
            return kExitRefused;
        default:
            std::cout << "no word of the send within " << o.waitSeconds << " s" << std::endl;
            return kExitUnreachable;
    }
}

}  // namespace

int RunShow(PluginLibrary& plugin, const CtlOptions& o) {
    std::vector<Document> docs;
    for (const std::string& path : o.documents) {
        Document d{path, std::string()};
        std::string error;
        if (!ReadFile(path, d.text, error)) {
            std::cerr << "ledctl: cannot read " << path << ": " << error << "\n";
            return kExitFile;
        }
        docs.push_back(std::move(d));
    }

    DeliveryLog log;
    ScreenDevice device(plugin);
    std::string url;
    const int opened = OpenAndConnect(device, o, url);
    if (opened != kExitOk) return opened;
    std::cout << "connected: " << url << std::endl;

    int status = kExitOk;
    size_t queued = 0;
    for (const Document& d : docs) {
        const int one = ShowOne(device, log, d, o, queued);
        if (one > status) status = one;
    }
    device.DisConnect();
    std::cout << "disconnected" << std::endl;
    return status;
}

}  // namespace ledctl

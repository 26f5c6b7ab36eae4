// One screen a command sends to: a device of the plugin connected to the
// screen's address, documents handed over one at a time and each followed
// to the end of its send through the plugin's log.
//
// The device is connected after the first handover, so the flush thread
// takes that document at once. Each later document is handed over only when
// the send before it has ended: the screen size and protocol type are the
// device's own, set by each document, and the flush thread reads them when
// it sends.
#ifndef LEDCTL_TARGET_SENDER_H
#define LEDCTL_TARGET_SENDER_H

#include <chrono>
#include <memory>
#include <string>

#include "delivery_log.h"
#include "document_files.h"
#include "hosted_device.h"
#include "plugin_library.h"

namespace ledctl {

// What became of one document on one screen.
enum class Delivery {
    Answered,      // the screen took the frame and answered
    NoText,        // accepted; no line has text, so nothing is sent
    Refused,       // SetRemoteConfig refused it
    NotLaidOut,    // accepted, but its lines cannot be laid out: nothing is sent
    NoAnswer,      // the frame went out whole and no answer came
    NotReached,    // connecting or sending failed
    NoWord,        // the plugin never told the end of the send
    PluginFailed,  // Connect refused the connection string
};

struct SendRecord {
    std::string document;
    std::string target;
    Delivery outcome = Delivery::NoWord;
    std::string code;     // the parser's code of a refusal
    std::string detail;   // the plugin's line that tells why
    double seconds = -1;  // from the handover to the end of the send; below 0 when nothing was sent
    bool late = false;    // answered, but after --wait
};

// The transport ends every exchange within about 11 s: 2 s to connect, 2 s
// to send, 2 s for the whole reply, 5 s to close; the flush thread takes a
// document the moment it is queued. A word later than that, with some room
// for a busy machine, is not coming.
extern const std::chrono::seconds kLongestSend;

class TargetSender {
public:
    TargetSender(host::PluginLibrary& plugin, DeliveryLog& log, std::string target, int port);
    TargetSender(const TargetSender&) = delete;
    TargetSender& operator=(const TargetSender&) = delete;

    // Creates the device; false, with the failing step in error.
    bool Open(std::string& error);
    const std::string& Target() const { return m_target; }
    std::string Url() const;

    // Hands a document over (SetRemoteConfig) and says what the parser made of it.
    IntakeResult HandOver(const Document& doc);
    // Connects the device unless it is; false, with the call's result in error.
    bool Connect(std::string& error);
    // The end of the send of the document handed over last (when it was queued).
    SendResult Follow(std::chrono::milliseconds timeout) const;

    // All three for one document: the end of its send is awaited for
    // kLongestSend or waitSeconds, whichever is longer; an answer after
    // waitSeconds is late.
    SendRecord Send(const Document& doc, int waitSeconds);

    // Disconnects the device if it was connected.
    void Close();

private:
    host::PluginLibrary& m_plugin;
    DeliveryLog& m_log;
    std::string m_target;
    int m_port;
    std::unique_ptr<host::HostedDevice> m_device;  // from Open on
    bool m_connected = false;
    size_t m_queued = 0;  // documents the plugin queued for a send
};

}  // namespace ledctl

#endif

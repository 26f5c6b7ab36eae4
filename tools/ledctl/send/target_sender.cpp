/*
 * Takes one document at a time through a plugin device and turns what the calls and the delivery
 * log say into a SendRecord. Open must come first, since it creates the device the other steps
 * use. Send then hands the document over, connects if needed and waits for the log's word, with
 * m_queued linking each handover to its place among the target's sends.
 */
#include "target_sender.h"

#include <algorithm>

namespace ledctl {

const std::chrono::seconds kLongestSend(15);

TargetSender::TargetSender(host::PluginLibrary& plugin, DeliveryLog& log, std::string target, int port)
    : m_plugin(plugin), m_log(log), m_target(std::move(target)), m_port(port) {}

bool TargetSender::Open(std::string& error) {
    m_device.reset(new host::HostedDevice(m_plugin));
    if (!m_device->Opened()) error = m_device->Error();
    return m_device->Opened();
}

std::string TargetSender::Url() const { return host::ConnectionString(m_target, m_port); }

IntakeResult TargetSender::HandOver(const Document& doc) {
    const IntakeResult r = m_log.Observe([&] { return m_device->SetRemoteConfig(doc.text); });
    // Only accepted documents with text are counted, so if the second of three is refused, the
    // third is send number 1, counting from 0.
    if (r.returned == 0 && r.carriedText) ++m_queued;
    return r;
}

bool TargetSender::Connect(std::string& error) {
    if (m_connected) return true;
    const std::string url = Url();
    const DEV_INT r = m_device->Connect(url);
    if (r != 0) {
        error = "Connect(\"" + url + "\") returned " + std::to_string(r);
        return false;
    }
    m_connected = true;
    return true;
}

SendResult TargetSender::Follow(std::chrono::milliseconds timeout) const {
    // With nothing queued, m_queued - 1 would wrap round to a huge index.
    if (m_queued == 0) return SendResult();
    return m_log.WaitForSend(m_target, m_queued - 1, timeout);
}

SendRecord TargetSender::Send(const Document& doc, int waitSeconds) {
    SendRecord rec;
    rec.document = doc.name;
    rec.target = m_target;
    const auto start = std::chrono::steady_clock::now();
    const IntakeResult intake = HandOver(doc);
    std::string error;
    // Checked before the intake result, so a failed connection is reported as PluginFailed even
    // when the document was refused too.
    if (!Connect(error)) {
        rec.outcome = Delivery::PluginFailed;
        rec.detail = error;
        return rec;
    }
    if (intake.returned != 0) {
        rec.outcome = Delivery::Refused;
        rec.code = intake.parserCode;
        rec.detail = "SetRemoteConfig returned " + std::to_string(intake.returned);
        return rec;
    }
    if (!intake.carriedText) {
        rec.outcome = Delivery::NoText;
        return rec;
    }
    const std::chrono::seconds wait(waitSeconds);
    // With waitSeconds 10 this waits up to 15 s, so an answer after 12 s is still recorded, as
    // late.
    const SendResult sent = Follow(std::max(wait, kLongestSend));
    rec.detail = sent.detail;
    if (sent.outcome == SendOutcome::NoWord) {
        rec.outcome = Delivery::NoWord;
        return rec;
    }
    rec.seconds = std::chrono::duration<double>(sent.at - start).count();
    switch (sent.outcome) {
        case SendOutcome::Answered:
            rec.outcome = Delivery::Answered;
            rec.late = rec.seconds > waitSeconds;
            break;
        case SendOutcome::NoAnswer:
            rec.outcome = Delivery::NoAnswer;
            break;
        case SendOutcome::NotLaidOut:
            rec.outcome = Delivery::NotLaidOut;
            rec.seconds = -1;  // nothing was sent
            break;
        default:
            rec.outcome = Delivery::NotReached;
            break;
    }
    return rec;
}

void TargetSender::Close() {
    if (m_connected) m_device->DisConnect();
    m_connected = false;
}

}  // namespace ledctl

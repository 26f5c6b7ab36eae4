// A screen link that keeps every frame a device hands it instead of opening a
// connection, and answers with the result it was given: true as a screen that
// replied, false as one that could not be reached. For programs that link the
// plugin's objects (it implements the plugin's ScreenLink).
//
//   CaptureLink link;
//   device.SetScreenLink(&link);
//   ... the device sends ...
//   ASSERT_TRUE(link.WaitFor(1, std::chrono::seconds(5)));
//   std::vector<uint8_t> bytes = link.Sent()[0].bytes;
#ifndef TESTS_CAPTURE_LINK_H
#define TESTS_CAPTURE_LINK_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Tarvel/ScreenLink.h"

class CaptureLink : public ScreenLink {
public:
    struct Exchanged {
        std::string ip;
        unsigned short port = 0;
        std::vector<uint8_t> bytes;  // as they would have gone on the wire
        int replyLen = 0;
    };

    explicit CaptureLink(bool bAnswer = true) : m_bAnswer(bAnswer) {}

    bool Exchange(const char* pszDevIp, unsigned short ui16Port, const unsigned char* pFrame, int iLength,
                  int iReplyLen) override {
        Exchanged e;
        e.ip = pszDevIp != nullptr ? pszDevIp : "";
        e.port = ui16Port;
        if (pFrame != nullptr && iLength > 0) e.bytes.assign(pFrame, pFrame + iLength);
        e.replyLen = iReplyLen;
        std::lock_guard<std::mutex> lock(m_lock);
        m_sent.push_back(e);
        m_changed.notify_all();
        return m_bAnswer;
    }

    std::vector<Exchanged> Sent() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent.size();
    }
    // True once n exchanges have been kept, false when the time runs out first.
    bool WaitFor(size_t n, std::chrono::milliseconds timeout) const {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_sent.size() >= n; });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_sent.clear();
    }

private:
    const bool m_bAnswer;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Exchanged> m_sent;
};

#endif

// Lines to send and the two ways the sender tests send them: through the
// frame builder alone (lines and a screen in, bytes out), and through a
// device's sender, whose frame goes to a link that keeps it instead of
// opening a connection.
#ifndef TESTS_SENDER_FIXTURE_H
#define TESTS_SENDER_FIXTURE_H

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarvel/FrameBuilder.h"
#include "Tarvel/TarvelDevice.h"
#include "capture_link.h"
#include "frame_decoder.h"
#include "wire_bytes.h"

enum class Gen { V5, V6 };

inline const char* GenName(Gen g) { return g == Gen::V5 ? "V5" : "V6"; }

inline const Generation& GenerationOf(Gen g) { return g == Gen::V5 ? kGenerationV5 : kGenerationV6; }

// What the builder made of the lines: the bytes for the wire, and what the
// stand-in screen's own decoder reads in them.
struct BuiltFrame {
    bool ok = false;
    std::vector<uint8_t> wire;
    screen::DecodeResult decoded;
};

inline BuiltFrame Build(Gen g, const std::string& ip, int iWidth, int iHeight, std::vector<CLineParam>& lines) {
    FrameBuilder::Frame frame;
    BuiltFrame out;
    out.ok = FrameBuilder::Build(GenerationOf(g), {iWidth, iHeight, ip.c_str()}, lines, frame);
    if (out.ok) {
        out.wire.assign(frame.aui8Bytes, frame.aui8Bytes + frame.uiLength);
        out.decoded = screen::DecodeFrame(out.wire);
    }
    return out;
}

// A device whose screen is iWidth x iHeight, set by a document as a host sets
// it, and whose frames go to link.
struct SenderDevice {
    CaptureLink link;
    CTarvelDevice device;

    int m_iWidth;
    int m_iHeight;

    SenderDevice(int iWidth, int iHeight) : m_iWidth(iWidth), m_iHeight(iHeight) {
        device.SetScreenLink(&link);
        std::string doc = "{\"params\":{\"width\":" + std::to_string(iWidth) +
                          ",\"height\":" + std::to_string(iHeight) + ",\"treatyTypeId\":\"T1\",\"contents\":[]}}";
        EXPECT_EQ(0, device.SetRemoteConfig(nullptr, &doc[0], static_cast<DEV_UINT>(doc.size())));
        EXPECT_EQ(iWidth, device.Snapshot().iWidth);
    }

    bool Send(Gen g, const std::string& ip, std::vector<CLineParam>& lines) {
        std::vector<char> addr(ip.begin(), ip.end());
        addr.push_back('\0');
        const Layout::ScreenSize screen = {m_iWidth, m_iHeight};
        return g == Gen::V5 ? device.SendTextToLedByNetV5(addr.data(), lines, screen)
                            : device.SendTextToLedByNetV6(addr.data(), lines, screen);
    }

    // The one exchange the link kept.
    CaptureLink::Exchanged OnlyExchange() const {
        std::vector<CaptureLink::Exchanged> sent = link.Sent();
        EXPECT_EQ(1u, sent.size());
        return sent.empty() ? CaptureLink::Exchanged() : sent[0];
    }
};

// A line in area (x, y) of w x h pixels.
inline CLineParam MakeLine(const std::string& text, VXPR_UINT8 showCode = 1, int x = 0, int y = 0, int w = 64,
                           int h = 16, VXPR_UINT32 font = 16) {
    CLineParam line;
    line.m_strSec = text;
    line.m_strDisContent = text;
    line.m_iDispIn = showCode;
    line.m_iSecFontColor = 1;
    line.m_iSecFontSize = font;
    line.stArea.iXBegin = x;
    line.stArea.iYBegin = y;
    line.stArea.iLength = w;
    line.stArea.iHeight = h;
    return line;
}

#endif

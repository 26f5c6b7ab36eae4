// A device with a screen size of its own, lines to send, and a stand-in screen
// to receive them.
#ifndef TESTS_SENDER_FIXTURE_H
#define TESTS_SENDER_FIXTURE_H

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarvel/TarvelDevice.h"
#include "standin_screen.h"
#include "wire_bytes.h"

enum class Gen { V5, V6 };

inline const char* GenName(Gen g) { return g == Gen::V5 ? "V5" : "V6"; }

struct SenderDevice : CTarvelDevice {
    using CTarvelDevice::m_iHeight;
    using CTarvelDevice::m_iPort;
    using CTarvelDevice::m_iWidth;
    using CTarvelDevice::m_strDevIp;

    SenderDevice(int iWidth, int iHeight) {
        m_iWidth = iWidth;
        m_iHeight = iHeight;
    }

    bool Send(Gen g, const std::string& ip, std::vector<CLineParam>& lines) {
        m_strDevIp = ip;
        std::vector<char> addr(ip.begin(), ip.end());
        addr.push_back('\0');
        return g == Gen::V5 ? SendTextToLedByNetV5(addr.data(), lines) : SendTextToLedByNetV6(addr.data(), lines);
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

// The one frame the screen received, after the exchange has ended.
inline screen::ReceivedFrame OnlyFrame(const screen::StandinScreen& s) {
    EXPECT_TRUE(s.WaitForFrames(1, std::chrono::seconds(5)));
    std::vector<screen::ReceivedFrame> frames = s.Frames();
    EXPECT_EQ(1u, frames.size());
    return frames.empty() ? screen::ReceivedFrame() : frames[0];
}

#endif

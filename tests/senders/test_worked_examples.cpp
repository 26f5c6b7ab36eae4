// One line "AB" in area (0,0)-(63,15), colour 1, static, font 16 on a 64 x 16
// screen, byte for byte as the screen receives it, and the send's log lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "sender_fixture.h"

namespace {

TEST(SenderWorkedExample, FrameSizes) {
    EXPECT_EQ(77u, WorkedV5Frame().size());
    EXPECT_EQ(536u, WorkedV5Transfer().size());
    EXPECT_EQ(107u, WorkedV6Frame().size());
}

TEST(SenderWorkedExample, V5FrameIsPaddedTo536Bytes) {
    const std::string ip = "127.0.6.1";
    screen::StandinScreen screen(ip);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    SenderDevice device(64, 16);
    std::vector<CLineParam> lines{MakeLine("AB")};

    host::LogCapture log;
    EXPECT_TRUE(device.Send(Gen::V5, ip, lines));
    screen::ReceivedFrame got = OnlyFrame(screen);
    EXPECT_EQ(WorkedV5Transfer(), got.raw);
    EXPECT_TRUE(got.decoded.ok) << got.decoded.error;
    EXPECT_EQ(0u, got.bytesAfterFrame);

    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.1] start V5 to send text[size=1] to led by net."));
    EXPECT_EQ(1u, log.Count("] - m_strDisContent is[AB]"));
    EXPECT_EQ(1u, log.Count("] - Device current point is [0,0]"));
    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.1] [line=1,txt=AB] send content."));
    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.1] current Area deal [0,0]-[63,15]"));
    EXPECT_EQ(0u, log.Count("send to device beginxy"));
    std::vector<host::LogLine> dump = log.Matching("Send v5 Data[");
    ASSERT_EQ(1u, dump.size());
    EXPECT_NE(std::string::npos, dump[0].text.find("[SendTextToLedByNetV5:"));
    std::string formatted = "0x55, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDA, 0x00, 0x00, 0x35, ";
    EXPECT_NE(std::string::npos, dump[0].text.find("] - Send v5 Data[" + formatted));
    // All 536 bytes, 6 characters each ("0x%02X, "), and nothing after them.
    size_t open = dump[0].text.find("Data[") + 5;
    EXPECT_EQ(536u * 6u, dump[0].text.size() - open - 2);
    EXPECT_EQ("].", dump[0].text.substr(dump[0].text.size() - 2));

    std::vector<host::LogLine> done = log.Matching("send led 127.0.6.1success");
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(VXLOG_LEVEL_INFO, done[0].level);
    EXPECT_EQ("driver", done[0].module);
}

TEST(SenderWorkedExample, V6FrameIsSentWithoutPadding) {
    const std::string ip = "127.0.6.2";
    screen::StandinScreen screen(ip);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    SenderDevice device(64, 16);
    std::vector<CLineParam> lines{MakeLine("AB")};

    host::LogCapture log;
    EXPECT_TRUE(device.Send(Gen::V6, ip, lines));
    screen::ReceivedFrame got = OnlyFrame(screen);
    EXPECT_EQ(WorkedV6Frame(), got.raw);
    EXPECT_TRUE(got.decoded.ok) << got.decoded.error;
    EXPECT_EQ(0u, got.bytesAfterFrame);

    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.2] start V6 to send text[size=1] to led by net."));
    EXPECT_EQ(0u, log.Count("] - m_strDisContent is["));
    EXPECT_EQ(0u, log.Count("current Area deal"));
    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.2] send to device beginxy[0,0]-endxy[63,15]"));
    EXPECT_EQ(1u, log.Count("] - ******************get  t8[83]."));
    EXPECT_EQ(3u, log.Count("] - ******************get  t8[0]."));

    std::vector<host::LogLine> dump = log.Matching("Send v6 Data[");
    ASSERT_EQ(1u, dump.size());
    const std::string& text = dump[0].text;
    std::string plain = "55AA00000101" "00DA" "0000" "00000000" "53000000" "5300";
    EXPECT_NE(std::string::npos, text.find("] orinal Date is [" + plain));
    EXPECT_NE(std::string::npos, text.find("] - Send v6 Data[0x55, 0xAA, 0x00, 0x00, 0x01, 0x01, "));
    size_t plainOpen = text.find("orinal Date is [") + 16;
    size_t plainClose = text.find("] ProTotalLength is[83].");
    ASSERT_NE(std::string::npos, plainClose);
    EXPECT_EQ(536u * 2u, plainClose - plainOpen);
    EXPECT_EQ(text.size(), plainClose + std::string("] ProTotalLength is[83].").size());

    EXPECT_EQ(1u, log.Count("send led 127.0.6.2success"));
}

}  // namespace

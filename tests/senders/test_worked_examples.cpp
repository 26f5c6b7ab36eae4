// One line "AB" in area (0,0)-(63,15), colour 1, static, font 16 on a 64 x 16
// screen, byte for byte as the device hands it to its link, and the send's
// log lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "sender_fixture.h"

namespace {

// V5 is 77 bytes: 20 of header, 25 of program record, 28 of section (26 and the two bytes of "AB")
// and 4 of check word and tail; the transfer adds 459 zeros to reach 536. V6 puts a 30-byte
// parameter record before the program record, which gives 107.
TEST(SenderWorkedExample, FrameSizes) {
    EXPECT_EQ(77u, WorkedV5Frame().size());
    EXPECT_EQ(536u, WorkedV5Transfer().size());
    EXPECT_EQ(107u, WorkedV6Frame().size());
}

// Sends the worked line through a 64 x 16 screen's device; the bytes its link
// got, checked for where they went and that the screen's decoder takes them.
std::vector<uint8_t> SendWorkedLine(Gen g, const std::string& ip) {
    SenderDevice device(64, 16);
    std::vector<CLineParam> lines{MakeLine("AB")};
    // Only EXPECT_* works here, since a fatal ASSERT_* returns without a value and cannot stand in
    // a function that returns the bytes. After a failed check the bytes still reach the caller for
    // its own comparison.
    EXPECT_TRUE(device.Send(g, ip, lines));
    const CaptureLink::Exchanged got = device.OnlyExchange();
    const screen::DecodeResult decoded = screen::DecodeFrame(got.bytes);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(ip, got.ip);
    EXPECT_EQ(10000, got.port);
    EXPECT_EQ(18, got.replyLen);
    return got.bytes;
}

TEST(SenderWorkedExample, V5FrameIsPaddedTo536Bytes) {
    // Must be live before the send, as it collects lines only during its own lifetime.
    host::LogCapture log;
    EXPECT_EQ(WorkedV5Transfer(), SendWorkedLine(Gen::V5, "127.0.6.1"));

    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.1] start V5 to send text[size=1] to led by net."));
    EXPECT_EQ(1u, log.Count("] - m_strDisContent is[AB]"));
    EXPECT_EQ(1u, log.Count("] - Device current point is [0,0]"));
    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.1] [line=1,txt=AB] send content."));
    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.1] current Area deal [0,0]-[63,15]"));
    // The V6 send logs this line; the V6 case in turn expects no content or area line.
    EXPECT_EQ(0u, log.Count("send to device beginxy"));
    std::vector<host::LogLine> dump = log.Matching("Send v5 Data[");
    ASSERT_EQ(1u, dump.size());
    EXPECT_NE(std::string::npos, dump[0].text.find("[SendTextToLedByNetV5:"));
    std::string formatted = "0x55, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDA, 0x00, 0x00, 0x35, ";
    EXPECT_NE(std::string::npos, dump[0].text.find("] - Send v5 Data[" + formatted));
    // All 536 bytes, 6 characters each ("0x%02X, "), and nothing after them.
    size_t open = dump[0].text.find("Data[") + 5;
    // The ", " behind the last byte counts too, so the dump is exactly 3216 characters; the 2
    // taken off is the closing "].".
    EXPECT_EQ(536u * 6u, dump[0].text.size() - open - 2);
    EXPECT_EQ("].", dump[0].text.substr(dump[0].text.size() - 2));

    std::vector<host::LogLine> done = log.Matching("send led 127.0.6.1success");
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(VXLOG_LEVEL_INFO, done[0].level);
    EXPECT_EQ("driver", done[0].module);
}

TEST(SenderWorkedExample, V6FrameIsSentWithoutPadding) {
    host::LogCapture log;
    EXPECT_EQ(WorkedV6Frame(), SendWorkedLine(Gen::V6, "127.0.6.2"));

    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.2] start V6 to send text[size=1] to led by net."));
    EXPECT_EQ(0u, log.Count("] - m_strDisContent is["));
    EXPECT_EQ(0u, log.Count("current Area deal"));
    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.2] send to device beginxy[0,0]-endxy[63,15]"));
    // 83 is the V6 content length, 30 + 25 + 28. As a little-endian 32-bit number it is 53 00 00
    // 00, which matches one line with 83 and three with 0.
    EXPECT_EQ(1u, log.Count("] - ******************get  t8[83]."));
    EXPECT_EQ(3u, log.Count("] - ******************get  t8[0]."));

    std::vector<host::LogLine> dump = log.Matching("Send v6 Data[");
    ASSERT_EQ(1u, dump.size());
    const std::string& text = dump[0].text;
    std::string plain =
        "55AA00000101"
        "00DA"
        "0000"
        "00000000"
        "53000000"
        "5300";
    EXPECT_NE(std::string::npos, text.find("] orinal Date is [" + plain));
    EXPECT_NE(std::string::npos, text.find("] - Send v6 Data[0x55, 0xAA, 0x00, 0x00, 0x01, 0x01, "));
    size_t plainOpen = text.find("orinal Date is [") + 16;
    size_t plainClose = text.find("] ProTotalLength is[83].");
    ASSERT_NE(std::string::npos, plainClose);
    // The hex dump in the log covers 536 bytes at two digits each, 1072 characters, though the
    // link got only the 107-byte frame.
    EXPECT_EQ(536u * 2u, plainClose - plainOpen);
    EXPECT_EQ(text.size(), plainClose + std::string("] ProTotalLength is[83].").size());

    EXPECT_EQ(1u, log.Count("send led 127.0.6.2success"));
}

}  // namespace

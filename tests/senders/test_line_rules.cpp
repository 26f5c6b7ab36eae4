// Per-line rules of both senders: which lines are aligned, a line that fails
// layout stops the send before any exchange, the fixed port (over the
// network), a failed exchange, and the wrapping width.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "sender_fixture.h"
#include "standin_screen.h"

namespace {

// Checks what the senders do with single lines, at two levels. Where the bytes or the wrapped text
// matter, Build makes the frame directly and the decoded section is examined. Where sending
// matters, a SenderDevice is used with a link that records exchanges, with one that fails them, or
// with real screens on loopback. Several tests also read the captured log, so they depend on the
// wording of the messages, and the capture has to exist before the call it observes.
struct AlignCase {
    const char* name;
    Gen gen;
    const char* ip;
    VXPR_UINT8 showCode;
    bool aligned;
};

// Lets GoogleTest print the case's name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const AlignCase& c) { return os << c.name; }

// Code 1 is the one aligned in both generations. The other codes are numbered differently in each,
// such as 94 for V6 and 26 for V5, so a code must be paired with its generation.
const AlignCase kAlignCases[] = {
    {"V6StaticIsAligned", Gen::V6, "127.0.6.30", 1, true},     {"V6UpIsNotAligned", Gen::V6, "127.0.6.31", 94, false},
    {"V6DownIsNotAligned", Gen::V6, "127.0.6.32", 95, false},  {"V6FlashIsNotAligned", Gen::V6, "127.0.6.33", 6, false},
    {"V5StaticIsAligned", Gen::V5, "127.0.6.34", 1, true},     {"V5UpIsNotAligned", Gen::V5, "127.0.6.35", 26, false},
    {"V5FlashIsNotAligned", Gen::V5, "127.0.6.36", 41, false},
};

class SenderAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(SenderAlignTest, OnlyStaticLinesAreCentred) {
    const AlignCase& c = GetParam();
    std::vector<CLineParam> lines{MakeLine("AB", c.showCode, 0, 0, 128, 16)};
    // Centring is asked for in each case, so the show code alone decides whether it happens.
    lines[0].m_iCenterStyle = 1;

    host::LogCapture log;
    const BuiltFrame got = Build(c.gen, c.ip, 128, 16, lines);
    ASSERT_TRUE(got.ok);
    ASSERT_TRUE(got.decoded.ok) << got.decoded.error;
    ASSERT_EQ(1u, got.decoded.frame.program.sections.size());
    const screen::SectionInfo& s = got.decoded.frame.program.sections[0];
    // Free width 128 - 2 x 8 = 112, centred: 112 / 16 x 8 = 56.
    EXPECT_EQ(c.aligned ? 56u : 0u, s.xBegin);
    // The right edge stays at 0 + 128 - 1 = 127 in either case: centring moves the start of the
    // section and leaves its end.
    EXPECT_EQ(127u, s.xEnd);
    EXPECT_EQ(c.showCode, s.showCode);
    // The alignment step itself must be skipped for the other codes, not just give an unchanged
    // position.
    EXPECT_EQ(c.aligned ? 1u : 0u, log.Count("GetverAlign begin"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Senders, SenderAlignTest, ::testing::ValuesIn(kAlignCases),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });
// clang-format on

struct FailCase {
    const char* name;
    Gen gen;
    const char* ip;
    // The line that cannot be laid out. The test puts it between two lines that can.
    CLineParam bad;
};

std::ostream& operator<<(std::ostream& os, const FailCase& c) { return os << c.name; }

// The layout runs on a 64 x 32 screen. The refused values are a width of 13 for a font of 16, an
// empty text, a font size of 0, and an area starting at row 32 when the last row is 31.
const FailCase kFailCases[] = {
    {"V5AreaNarrowerThanFont", Gen::V5, "127.0.6.40", MakeLine("CD", 1, 0, 16, 13, 16)},
    {"V6AreaNarrowerThanFont", Gen::V6, "127.0.6.41", MakeLine("CD", 1, 0, 16, 13, 16)},
    {"V5EmptyText", Gen::V5, "127.0.6.42", MakeLine("", 1, 0, 16)},
    {"V6EmptyText", Gen::V6, "127.0.6.43", MakeLine("", 1, 0, 16)},
    {"V5FontSizeZero", Gen::V5, "127.0.6.44", MakeLine("CD", 1, 0, 16, 64, 16, 0)},
    {"V6AreaBelowTheScreen", Gen::V6, "127.0.6.45", MakeLine("CD", 1, 0, 32)},
};

class SenderLayoutFailureTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(SenderLayoutFailureTest, NothingReachesTheScreen) {
    const FailCase& c = GetParam();
    SenderDevice device(64, 32);
    // The good first line shows that work already done is not sent in part. The third holds a line
    // break, so laying it out would rewrite its text and be noticed at the end.
    std::vector<CLineParam> lines{MakeLine("AB"), c.bad, MakeLine("EF\nGH", 1, 0, 0)};

    host::LogCapture log;
    EXPECT_FALSE(device.Send(c.gen, c.ip, lines));
    // The send is synchronous: a frame would have been exchanged before it returned.
    EXPECT_EQ(0u, device.link.Count());
    const std::string warn = std::string("] - [WARN] Device[") + c.ip + "] param is err.";
    // The sender's own line ends there; the layout's refusals say more after it.
    size_t iSenderLines = 0;
    for (const host::LogLine& l : log.Matching(warn)) {
        // Counts a log line only if the warning is its very end: the position found plus the
        // warning's length must equal the length of the text.
        if (l.text.size() == l.text.find(warn) + warn.size()) ++iSenderLines;
    }
    EXPECT_EQ(1u, iSenderLines);
    EXPECT_EQ(0u, log.Count("send led"));
    // Lines are numbered from 1 in the log, so 2 is the failing one: it must not be logged as
    // content to send.
    EXPECT_EQ(0u, log.Count("[line=2,"));
    // The line after the failing one is neither laid out nor rewritten.
    EXPECT_EQ("EF\nGH", lines[2].m_strDisContent);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Senders, SenderLayoutFailureTest, ::testing::ValuesIn(kFailCases),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });
// clang-format on

// Over the network, through the device's default link: the screens' port,
// whatever port the connection string named.
TEST(SenderPort, FrameGoesToPort10000WhateverTheDevicePort) {
    const std::string ip = "127.0.6.50";
    screen::StandinScreen screen(ip);
    // A second screen listens on the port the connection string names. A frame sent there would be
    // accepted and counted, so a wrong port shows up as a connection and not just as a failed
    // send.
    screen::StandinScreen other(ip, 10001);
    ASSERT_TRUE(screen.Start()) << screen.LastError();
    ASSERT_TRUE(other.Start()) << other.LastError();
    SenderDevice device(64, 16);
    // The fixture's constructor installed its recording link. Passing null puts the device back on
    // its default link, which opens real connections.
    device.device.SetScreenLink(nullptr);
    char url[] = "CONNECT=TCP/IP;Target=127.0.6.50;Port=10001;";
    ASSERT_EQ(0, device.device.ParseUrlParam(url));
    ASSERT_EQ(10001, device.device.Snapshot().iPort);
    // The order matters: the V5 transfer is expected as frame 0 and the V6 frame as frame 1.
    for (Gen g : {Gen::V5, Gen::V6}) {
        // Made anew for each generation because building a frame writes the laid-out text back
        // into the lines.
        std::vector<CLineParam> lines{MakeLine("AB")};
        EXPECT_TRUE(device.Send(g, ip, lines)) << GenName(g);
    }
    EXPECT_TRUE(screen.WaitForFrames(2, std::chrono::seconds(5)));
    // Stops the test if a frame is missing, before the two are indexed.
    ASSERT_EQ(2u, screen.Frames().size());
    EXPECT_EQ(WorkedV5Transfer(), screen.Frames()[0].raw);
    EXPECT_EQ(WorkedV6Frame(), screen.Frames()[1].raw);
    EXPECT_EQ(0u, other.Connections());
    EXPECT_EQ(0u, device.link.Count());
}

class SenderTransportFailureTest : public ::testing::TestWithParam<std::pair<Gen, const char*>> {};

TEST_P(SenderTransportFailureTest, FailedExchangeIsAnError) {
    const Gen g = GetParam().first;
    const std::string ip = GetParam().second;
    SenderDevice device(64, 16);
    // This link counts the exchange but reports it as failed.
    CaptureLink unreachable(false);
    device.device.SetScreenLink(&unreachable);
    std::vector<CLineParam> lines{MakeLine("AB")};
    host::LogCapture log;
    EXPECT_FALSE(device.Send(g, ip, lines));
    // Exactly one attempt: a failed exchange is not repeated.
    EXPECT_EQ(1u, unreachable.Count());
    std::vector<host::LogLine> failed = log.Matching("] [0x0190003e] - send led " + ip + " failed");
    ASSERT_EQ(1u, failed.size());
    EXPECT_EQ(VXLOG_LEVEL_ERROR, failed[0].level);
    EXPECT_EQ("driver_error", failed[0].module);
    EXPECT_NE(std::string::npos, failed[0].text.find(std::string("[SendTextToLedByNet") + GenName(g) + ":"));
    EXPECT_EQ(0u, log.Count("success"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Senders, SenderTransportFailureTest,
                         ::testing::Values(std::make_pair(Gen::V5, "127.0.6.51"), std::make_pair(Gen::V6, "127.0.6.52")),
                         [](const ::testing::TestParamInfo<std::pair<Gen, const char*>>& info) {
                             // Test names must be unique within the suite, which holds as long as
                             // each generation is listed once.
                             return std::string(GenName(info.param.first));
                         });
// clang-format on

TEST(SenderWrapping, Font15WrapsAtSevenPixelsAByteAndKeepsItsSize) {
    const std::string ip = "127.0.6.53";
    // Width 63: the span is 64 columns, 9 bytes of 7 pixels a row.
    std::vector<CLineParam> lines{MakeLine("AB\nC", 94, 0, 0, 63, 16, 15)};
    const BuiltFrame got = Build(Gen::V6, ip, 128, 16, lines);
    ASSERT_TRUE(got.ok);
    ASSERT_TRUE(got.decoded.ok) << got.decoded.error;
    const screen::SectionInfo& s = got.decoded.frame.program.sections.at(0);
    // Each row is filled to 9 bytes, so the line break turns into padding: 2 + 7 and 1 + 8, 18
    // bytes in all. At 8 pixels a byte a row would hold 64 / 8 = 8.
    EXPECT_EQ("AB" + std::string(7, ' ') + "C" + std::string(8, ' '), s.text);
    EXPECT_EQ(15u, s.fontSize);
    EXPECT_EQ(63u, s.xEnd);
    // The caller's line is changed too: it now holds the wrapped text that went into the frame.
    EXPECT_EQ(lines[0].m_strDisContent, s.text);
}

TEST(SenderCorners, EachLineStartsFromThePreviousCorners) {
    const std::string ip = "127.0.6.54";
    std::vector<CLineParam> lines{MakeLine("AB", 1, 10, 8, 50, 16), MakeLine("CD", 1, 64, 32, 64, 32)};
    host::LogCapture log;
    const BuiltFrame got = Build(Gen::V5, ip, 128, 64, lines);
    ASSERT_TRUE(got.ok);
    long first = log.IndexOf("Device current point is [0,0]");
    // A missing message gives a negative index, which would become a huge start position in the
    // cast below.
    ASSERT_GE(first, 0);
    EXPECT_GT(log.IndexOf("Device current point is [8,55]", static_cast<size_t>(first)), first);
    ASSERT_TRUE(got.decoded.ok) << got.decoded.error;
    ASSERT_EQ(2u, got.decoded.frame.program.sections.size());
    const screen::SectionInfo& second = got.decoded.frame.program.sections[1];
    EXPECT_EQ(2u, second.leadByte);
    // The second area is placed by its own coordinates, not relative to the first: columns 64 to
    // 64 + 64 - 1 = 127 and rows 32 to 32 + 32 - 1 = 63.
    EXPECT_EQ(64u, second.xBegin);
    EXPECT_EQ(32u, second.yBegin);
    EXPECT_EQ(127u, second.xEnd);
    EXPECT_EQ(63u, second.yEnd);
}

}  // namespace

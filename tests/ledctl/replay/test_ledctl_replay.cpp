// ledctl replay, run as a user runs it: captures written here, byte by byte,
// sent again to stand-in screens on addresses of their own. The screen gets
// the captured bytes, in order, one connection per captured connection; its
// answers are set beside the captured ones; a capture with nothing to send
// and a target that refuses the connection are told as such.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "decode/raw_capture.h"
#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "run_command.h"
#include "standin_screen.h"
#include "wire_bytes.h"

namespace {

// In the captures only: the site's client and screen, both loopback.
const uint32_t kClient = 0x7F0079C8;  // 127.0.121.200
const uint32_t kScreen = 0x7F0079C9;  // 127.0.121.201

struct Packet {
    int64_t time;  // microseconds
    uint32_t src, dst;
    uint16_t sport, dport;
    uint32_t seq;
    uint8_t flags;  // 0x02 SYN, 0x12 SYN ACK, 0x18 PSH ACK
    Bytes data;
};

// A pcap of raw IPv4 (link type 101) in microseconds.
void WriteCapture(const std::string& path, const std::vector<Packet>& packets) {
    Bytes out;
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le32(0xA1B2C3D4);
    out.insert(out.end(), {2, 0, 4, 0});
    le32(0);
    le32(0);
    le32(65535);
    le32(101);
    for (const Packet& p : packets) {
        const Bytes ip = IpTcpBytes(RawPacket{p.src, p.dst, p.sport, p.dport, p.seq, p.flags, p.data});
        le32(static_cast<uint32_t>(p.time / 1000000));
        le32(static_cast<uint32_t>(p.time % 1000000));
        le32(static_cast<uint32_t>(ip.size()));
        le32(static_cast<uint32_t>(ip.size()));
        out.insert(out.end(), ip.begin(), ip.end());
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// One connection from the client's port: the handshake, the frame in the
// segments cut at the offsets given (each sent pauseUs after the one before),
// and the screen's answer when there is one.
std::vector<Packet> Connection(int64_t start, uint16_t port, const Bytes& frame, const std::vector<size_t>& cuts,
                               int64_t pauseUs, const Bytes& answer) {
    std::vector<Packet> p = {{start, kClient, kScreen, port, 10000, 1000, 0x02, {}},
                             {start + 100, kScreen, kClient, 10000, port, 7000, 0x12, {}}};
    int64_t t = start + 200;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(frame.size());
    for (size_t end : ends) {
        p.push_back({t, kClient, kScreen, port, 10000, static_cast<uint32_t>(1001 + from), 0x18,
                     Bytes(frame.begin() + static_cast<long>(from), frame.begin() + static_cast<long>(end))});
        from = end;
        t += pauseUs;
    }
    if (!answer.empty()) p.push_back({t + 1000, kScreen, kClient, 10000, port, 7001, 0x18, answer});
    return p;
}

std::vector<Packet> Join(std::vector<Packet> a, const std::vector<Packet>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string HexText(const Bytes& b) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t c : b) {
        if (!s.empty()) s += ' ';
        s += kDigits[c >> 4];
        s += kDigits[c & 15];
    }
    return s;
}

// "83 of 83 bytes sent": the whole frame.
std::string Sent(const Bytes& frame) {
    return std::to_string(frame.size()) + " of " + std::to_string(frame.size()) + " bytes sent";
}

TEST(LedctlReplay, TheScreenGetsTheCapturedBytesInOrderOneConnectionEach) {
    const char kTarget[] = "127.0.121.1";
    const tooltest::TempFolder folder;
    const Bytes first = WorkedV6Frame("AB"), second = WorkedV6Frame("CD");
    const std::string capture = folder.Path() + "/site.pcap";
    // The first frame in three segments 300 ms apart: the replay keeps the pauses.
    WriteCapture(capture, Join(Connection(1000000, 40001, first, {20, 60}, 300000, screen::DefaultReply()),
                               Connection(5000000, 40002, second, {}, 0, screen::DefaultReply())));
    screen::StandinScreen target(kTarget);
    ASSERT_TRUE(target.Start()) << target.LastError();

    const auto began = std::chrono::steady_clock::now();
    const tooltest::SplitResult r =
        tooltest::RunSplit("env", {"TZ=UTC", LEDCTL_PATH, "replay", capture, "--target", kTarget});
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(target.WaitForFrames(2, std::chrono::seconds(5)));
    const std::vector<screen::ReceivedFrame> got = target.Frames();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].raw, first);
    EXPECT_EQ(got[1].raw, second);
    EXPECT_NE(got[0].connection, got[1].connection);
    EXPECT_EQ(got[0].bytesAfterFrame + got[1].bytesAfterFrame, 0u);
    EXPECT_GE(took, std::chrono::milliseconds(600)) << "two pauses of 300 ms";

    EXPECT_EQ(r.out.rfind(capture + ": capture, 2 connections to port 10000; replayed to 127.0.121.1:10000\n", 0), 0u)
        << r.out;
    const std::string answer = "answer as captured: " + HexText(screen::DefaultReply());
    EXPECT_NE(r.out.find("connection 1 (127.0.121.200:40001 to 127.0.121.201:10000, opened 1970-01-01 "
                         "00:00:01.000000): " +
                         Sent(first) + " in 3 of 3 segments; " + answer + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("connection 2 (127.0.121.200:40002 to 127.0.121.201:10000, opened 1970-01-01 "
                         "00:00:05.000000): " +
                         Sent(second) + " in 1 of 1 segment; " + answer + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("replayed 2 connections to 127.0.121.1:10000: 2 answered as captured, 0 differently, 0 not "
                         "reached\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(LedctlReplay, APauseLongerThanTwoSecondsIsCutAndSaid) {
    const char kTarget[] = "127.0.121.2";
    const tooltest::TempFolder folder;
    const Bytes frame = WorkedV6Frame("AB");
    const std::string capture = folder.Path() + "/slow.pcap";
    WriteCapture(capture, Connection(1000000, 40003, frame, {30}, 7250000, screen::DefaultReply()));
    screen::StandinScreen target(kTarget);
    ASSERT_TRUE(target.Start()) << target.LastError();

    const auto began = std::chrono::steady_clock::now();
    const tooltest::SplitResult r =
        tooltest::RunSplit(LEDCTL_PATH, {"replay", "--json", "--target", kTarget, "--port", "10000", capture});
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(target.WaitForFrames(1, std::chrono::seconds(5)));
    EXPECT_EQ(target.Frames()[0].raw, frame);
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LT(took, std::chrono::milliseconds(7000)) << "the pause of 7.25 s was cut";
    EXPECT_NE(r.err.find(Sent(frame) + " in 2 of 2 segments, a pause of 7.250 s before segment 2 cut to 2 s; "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(": 1 answered as captured, 0 differently, 0 not reached; 1 pause cut to 2 s\n"),
              std::string::npos)
        << r.err;
    const std::vector<Json::Value> objects = tooltest::JsonLines(r.out);
    ASSERT_EQ(objects.size(), 1u) << r.out;
    EXPECT_EQ(objects[0]["verdict"].asString(), "same");
    ASSERT_EQ(objects[0]["pausesCut"].size(), 1u);
    EXPECT_EQ(objects[0]["pausesCut"][0]["beforeSegment"].asUInt(), 2u);
    EXPECT_DOUBLE_EQ(objects[0]["pausesCut"][0]["captured"].asDouble(), 7.25);
    EXPECT_DOUBLE_EQ(objects[0]["pausesCut"][0]["waited"].asDouble(), 2.0);
    EXPECT_EQ(objects[0]["segments"].asUInt(), 2u);
}

TEST(LedctlReplay, AnAnswerUnlikeTheCapturedOneIsShownBesideIt) {
    const char kTarget[] = "127.0.121.3";
    const tooltest::TempFolder folder;
    const Bytes frame = WorkedV6Frame("AB");
    Bytes captured = screen::DefaultReply();
    captured[7] = 0xDB;  // what the site's screen answered
    const std::string capture = folder.Path() + "/fault.pcap";
    // The second connection had no answer captured; the stand-in answers it.
    WriteCapture(capture, Join(Connection(1000000, 40004, frame, {}, 0, captured),
                               Connection(2000000, 40005, frame, {}, 0, Bytes())));
    screen::StandinScreen target(kTarget);
    ASSERT_TRUE(target.Start()) << target.LastError();

    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"replay", capture, "--target", kTarget, "--json"});
    EXPECT_EQ(r.status, 5) << r.out << r.err;
    EXPECT_TRUE(target.WaitForConnections(2, std::chrono::seconds(5)));
    const std::string now = HexText(screen::DefaultReply());
    EXPECT_NE(r.err.find("; answer differs: captured " + HexText(captured) + ", now " + now + "\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; answer differs: none captured, now " + now + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": 0 answered as captured, 2 differently, 0 not reached\n"), std::string::npos) << r.err;
    const std::vector<Json::Value> objects = tooltest::JsonLines(r.out);
    ASSERT_EQ(objects.size(), 2u) << r.out;
    EXPECT_EQ(objects[0]["verdict"].asString(), "different");
    EXPECT_EQ(objects[0]["capturedAnswer"].asString(), HexText(captured));
    EXPECT_EQ(objects[0]["answer"].asString(), now);
    EXPECT_EQ(objects[0]["connection"]["client"].asString(), "127.0.121.200:40004");
    EXPECT_TRUE(objects[1]["capturedAnswer"].isNull());
    EXPECT_EQ(objects[1]["answer"].asString(), now);
    EXPECT_EQ(objects[1]["target"].asString(), "127.0.121.3:10000");
}

TEST(LedctlReplay, ACaptureWithNothingToSendIsRefused) {
    const char kTarget[] = "127.0.121.4";
    const tooltest::TempFolder folder;
    // A status probe (a connection with no bytes to the screen) and other traffic.
    const std::string probe = folder.Path() + "/probe.pcap";
    WriteCapture(probe, {{1000000, kClient, kScreen, 40006, 10000, 1000, 0x02, {}},
                         {1000100, kScreen, kClient, 10000, 40006, 7000, 0x12, {}},
                         {1000200, kClient, kScreen, 40007, 80, 1, 0x18, Hex("47 45 54")}});
    const std::string empty = folder.Path() + "/empty.pcap";
    WriteCapture(empty, {});
    const std::string text = folder.Write("notes.txt", "not a capture\n");
    screen::StandinScreen target(kTarget);
    ASSERT_TRUE(target.Start()) << target.LastError();

    for (const std::string& path : {probe, empty}) {
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"replay", path, "--target", kTarget});
        EXPECT_EQ(r.status, 4) << path << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "ledctl: " + path +
                             ": nothing to replay: no connection to port 10000 in the capture carried bytes to the "
                             "screen\n");
    }
    const tooltest::SplitResult notCapture = tooltest::RunSplit(LEDCTL_PATH, {"replay", text, "--target", kTarget});
    EXPECT_EQ(notCapture.status, 4) << notCapture.out << notCapture.err;
    EXPECT_EQ(notCapture.err.rfind("ledctl: " + text + " is no capture libpcap reads: ", 0), 0u) << notCapture.err;
    const tooltest::SplitResult missing =
        tooltest::RunSplit(LEDCTL_PATH, {"replay", folder.Path() + "/none.pcap", "--target", kTarget});
    EXPECT_EQ(missing.status, 4) << missing.err;
    EXPECT_EQ(target.Connections(), 0u) << "nothing was sent";
}

TEST(LedctlReplay, ATargetThatRefusesTheConnectionIsReported) {
    const char kOff[] = "127.0.121.5";  // nothing listens there
    const tooltest::TempFolder folder;
    const std::string capture = folder.Path() + "/site.pcap";
    WriteCapture(capture, Connection(1000000, 40008, WorkedV6Frame("AB"), {}, 0, screen::DefaultReply()));

    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"replay", capture, "--target", kOff});
    EXPECT_EQ(r.status, 6) << r.out << r.err;
    EXPECT_NE(
        r.out.find("): not reached: connecting to 127.0.121.5:10000 failed: Connection refused; answer captured: " +
                   HexText(screen::DefaultReply()) + "\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(": 0 answered as captured, 0 differently, 1 not reached\n"), std::string::npos) << r.out;

    const tooltest::SplitResult json = tooltest::RunSplit(LEDCTL_PATH, {"replay", "--json", capture, "--target", kOff});
    EXPECT_EQ(json.status, 6);
    const std::vector<Json::Value> objects = tooltest::JsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u) << json.out;
    EXPECT_FALSE(objects[0]["connected"].asBool());
    EXPECT_EQ(objects[0]["verdict"].asString(), "not reached");
    EXPECT_EQ(objects[0]["bytesSent"].asUInt(), 0u);
    EXPECT_TRUE(objects[0]["answer"].isNull());
    EXPECT_EQ(objects[0]["capturedAnswer"].asString(), HexText(screen::DefaultReply()));
}

TEST(LedctlReplay, TheCommandLineIsChecked) {
    const tooltest::TempFolder folder;
    const std::string capture = folder.Path() + "/site.pcap";
    WriteCapture(capture, Connection(1000000, 40009, WorkedV6Frame("AB"), {}, 0, screen::DefaultReply()));
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"replay", capture}, "--target ADDR is required"},
        {{"replay", capture, capture, "--target", "127.0.121.6"}, "replay takes one capture"},
        {{"replay", "--target", "127.0.121.6"}, "replay needs one capture"},
        {{"--plugin", "/nonexistent.so", "replay", capture, "--target", "127.0.121.6"},
         "--plugin is not an option of replay"},
        {{"-v", "replay", capture, "--target", "127.0.121.6"}, "-v/--verbose is not an option of replay"},
        {{"replay", capture, "--target", "127.0.121.6", "--target", "127.0.121.7"}, "replay takes one --target"},
        {{"replay", capture, "--target", "127.0.121.6", "--wait", "3"}, "--wait belongs to"},
    };
    for (const auto& c : cases) {
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, c.args);
        EXPECT_EQ(r.status, 2) << c.says << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace

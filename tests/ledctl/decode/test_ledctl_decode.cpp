// ledctl decode as a user runs it: the frames of a raw file, a hex dump and a
// capture told exactly as the emulator (ledscreen-sim) tells the same frames
// when it receives them; the forms told apart by their bytes or forced; a
// capture's connections put together from their segments, with the time and
// the screen's answers; pictures; --json.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "frame_client.h"
#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "raw_capture.h"
#include "run_command.h"
#include "text2pcap_writer.h"
#include "wire_bytes.h"

namespace {

std::string Write(const tooltest::TempFolder& folder, const std::string& name, const Bytes& bytes) {
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

// The report of a frame: from "frame N" up to the first line that is not the
// summary's (the emulator's answer, decode's own lines).
std::string FrameReport(const std::string& output, size_t from = 0) {
    // A report may begin right at from, or else after a line end further on, so that "frame "
    // inside a line is not taken for a heading. from must not lie beyond the end of output, or
    // compare throws.
    size_t start = output.compare(from, 6, "frame ") == 0 ? from : output.find("\nframe ", from);
    if (start == std::string::npos) return std::string();
    // The search matched from the line end before the heading; the report starts after it.
    if (output[start] == '\n') ++start;
    size_t end = start;
    for (;;) {
        end = output.find('\n', end);
        // The last line has no line end, so the report runs to the end of the output.
        if (end == std::string::npos) return output.substr(start);
        ++end;
        // Six characters are enough to tell "  sect", a summary line, from "  sent", one of
        // decode's own. Lines indented by four spaces belong to the summary as well; any other,
        // such as "  answer" or "  not answered", ends it. At the end of the output next is empty,
        // which ends it too.
        const std::string next = output.substr(end, 6);
        if (next != "  sect" && next.compare(0, 4, "    ") != 0) return output.substr(start, end - start);
    }
}

// What the emulator prints for the frame: sent to a ledscreen-sim --once on addr.
std::string EmulatorReport(const std::string& addr, const Bytes& frame) {
    tooltest::RunningCommand sim(tooltest::CommandLine(SIM_PATH, {"--once", "--bind", addr}));
    // This text is not empty, so it passes the caller's check for a missing report and then shows
    // up in the failed comparison as the reason.
    if (!sim.Started()) return "(no emulator)";
    tooltest::SendFrame(addr, frame, 500);
    std::string output;
    // The output is collected after the frame has been sent. FrameReport then cuts off the lines
    // the emulator prints around the summary, leaving what decode can be compared with.
    sim.Finish(output);
    return FrameReport(output);
}

struct SameWordsCase {
    const char* name;
    // Each case binds an address of its own, so emulators of cases run side by side do not compete
    // for one.
    const char* address;
    // A plain function pointer: the frame is built when the test runs, not when the cases are
    // registered. Lambdas without captures convert to it.
    Bytes (*frame)();
};

void PrintTo(const SameWordsCase& c, std::ostream* os) { *os << c.name; }

class DecodeAsTheEmulator : public ::testing::TestWithParam<SameWordsCase> {};

TEST_P(DecodeAsTheEmulator, InTheSameWords) {
    const SameWordsCase& c = GetParam();
    const Bytes frame = c.frame();
    const tooltest::TempFolder folder;
    const std::string file = Write(folder, "frame.bin", frame);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", file});
    const std::string emulator = EmulatorReport(c.address, frame);
    // Two empty reports would compare equal, so the emulator must be shown to have told something.
    // Decode's exit status is not checked, because the cases include a malformed frame.
    ASSERT_NE(emulator, "") << "the emulator reported no frame";
    EXPECT_EQ(FrameReport(r.out), emulator) << r.out;
}

Bytes BadTail() {
    Bytes f = WorkedV6Frame();
    // Only the last byte changes. The length stays that of the worked frame, so both programs
    // receive the whole of it and have to describe a wrong tail, not a short frame.
    f[f.size() - 1] = 0x0B;
    return f;
}

Bytes Hanzi() {
    // This section keeps the default place and colour, while the second sets its own, so the two
    // reports must agree on both kinds.
    Section top;
    top.text = "Gate 2";
    Section s;
    // Written as escapes, so the bytes do not depend on the encoding of the source file. GB2312
    // takes two bytes for each of these characters.
    s.text = "\xC1\xD0\xB3\xB5";  // two characters of GB2312
    s.colour = 2;
    s.yBegin = 16;
    // The rows are counted from 0 and yEnd is included: 16 to 31 is the lower half of a screen 32
    // rows high.
    s.yEnd = 31;
    return V6Frame({top, s}, 64, 32);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Frames, DecodeAsTheEmulator,
    ::testing::Values(SameWordsCase{"WorkedV6", "127.0.65.10", [] { return WorkedV6Frame(); }},
                      SameWordsCase{"WorkedV5Transfer", "127.0.65.11", [] { return WorkedV5Transfer(); }},
                      SameWordsCase{"TwoSectionsWithHanzi", "127.0.65.12", Hanzi},
                      SameWordsCase{"BadTail", "127.0.65.13", BadTail}),
    [](const ::testing::TestParamInfo<SameWordsCase>& i) { return std::string(i.param.name); });
// clang-format on

// Hex text as people paste it and as the plugin's log dumps frames.
std::string PlainHex(const Bytes& b) {
    std::string s;
    char pair[4];
    for (size_t i = 0; i < b.size(); ++i) {
        snprintf(pair, sizeof pair, "%02X", b[i]);
        s += pair;
        // Lines of 64 digits with nothing between the bytes. The 107-byte frame gives three full
        // lines and a last one of 11 bytes, which has no line end.
        if (i % 32 == 31) s += "\n";
    }
    return s;
}

std::string FormattedHex(const Bytes& b) {
    std::string s;
    char one[8];
    for (size_t i = 0; i < b.size(); ++i) {
        // Upper and lower case digits alternate from byte to byte, so one dump tests both. The
        // last byte is also followed by a comma and a space, which the reader must accept.
        snprintf(one, sizeof one, i % 2 ? "0x%02x, " : "0x%02X, ", b[i]);
        s += one;
        if (i % 16 == 15) s += "\n";
    }
    return s;
}

std::string Capture(const tooltest::TempFolder& folder, const Bytes& frame, const std::vector<size_t>& cuts,
                    bool answer) {
    // Cuts make one segment more than their number: two cuts give three segments, and an empty
    // list sends the frame whole.
    std::vector<wiretest::CaptureSegment> segments = wiretest::InPieces(frame, cuts);
    // The false marks a segment that comes from the screen. It goes last, so the answer follows
    // the complete frame.
    if (answer) segments.push_back(wiretest::CaptureSegment{false, screen::DefaultReply()});
    wiretest::CaptureEnds ends;
    ends.client = "127.0.65.30";
    ends.screen = "127.0.65.31";
    // The name is fixed, so two captures made in one folder would share a path; a test needing a
    // second must name it itself.
    const std::string path = folder.Path() + "/screen.pcap";
    std::string error;
    // An EXPECT, because an ASSERT can only stand in a function that returns nothing.
    EXPECT_TRUE(wiretest::WriteCapture(path, segments, ends, error)) << error;
    return path;
}

TEST(DecodeForms, EachFormGivesTheSameFrame) {
    const tooltest::TempFolder folder;
    const Bytes frame = WorkedV6Frame();
    const std::string raw = Write(folder, "frame.bin", frame);
    const tooltest::SplitResult want = tooltest::RunSplit(LEDCTL_PATH, {"decode", raw});
    ASSERT_EQ(want.status, 0) << want.out << want.err;
    // Searching backwards from position 0 can only match at the start, so this asks that the
    // output begin with the heading.
    EXPECT_EQ(want.out.rfind(raw + ": raw bytes, 107 bytes\n", 0), 0u) << want.out;
    const std::string summary = FrameReport(want.out);
    ASSERT_NE(summary, "");
    struct Form {
        const char* name;
        std::string path;
        const char* heading;
    };
    const std::vector<Form> forms = {
        {"plain hex", folder.Write("plain.txt", PlainHex(frame)), "hexadecimal text, 107 bytes"},
        {"formatted hex", folder.Write("dump.txt", FormattedHex(frame)), "hexadecimal text, 107 bytes"},
        {"capture", Capture(folder, frame, {10, 60}, true), "capture, 1 connection to port 10000"},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", f.path});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(f.heading), std::string::npos) << r.out;
        const std::string report = FrameReport(r.out);
        // A capture's frames name their screen, as the emulator's do with several screens.
        const std::string expected =
            std::string(f.name) == "capture" ? std::string(summary).insert(7, " (127.0.65.31:10000)") : summary;
        EXPECT_EQ(report, expected) << r.out;
    }
    // From standard input, the same.
    const tooltest::SplitResult in = tooltest::RunSplit(LEDCTL_PATH, {"decode", "-"}, "< " + forms[1].path);
    EXPECT_EQ(FrameReport(in.out), summary) << in.out << in.err;
}

TEST(DecodeCapture, ASplitFrameIsPutTogetherWithItsConnectionTimeAndAnswer) {
    const tooltest::TempFolder folder;
    // The V5 frame is 77 bytes and its padding 459, 536 together. The first cut falls inside the
    // frame and the second inside the padding, so the three segments make one transfer and not
    // several frames.
    const std::string path = Capture(folder, WorkedV5Transfer(), {20, 300}, true);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("connection 1: 127.0.65.30:40000 to 127.0.65.31:10000, opened "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 1 (127.0.65.31:10000): V5, 77-byte frame + 459 zero bytes of padding"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(", in 3 TCP segments\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  answer: 18 bytes: 55 AA 00 00 00 01 00 DA 00 00 00 00 00 00 00 00 0D 0A"),
              std::string::npos)
        << r.out;

    // With --json, standard output holds only the objects, one a line; the lines about the file
    // and its connections move to standard error, so the output can be parsed as it is.
    const tooltest::SplitResult j = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--json", path});
    const std::vector<Json::Value> objects = tooltest::JsonLines(j.out);
    // One object for the one frame, though it came in three segments. The ASSERT guards the
    // indexing below.
    ASSERT_EQ(objects.size(), 1u) << j.out;
    const Json::Value& o = objects[0];
    EXPECT_EQ(o["form"].asString(), "pcap");
    EXPECT_EQ(o["connection"]["screen"].asString(), "127.0.65.31:10000");
    EXPECT_EQ(o["segments"].asInt(), 3);
    EXPECT_EQ(o["decoded"]["generation"].asString(), "V5");
    EXPECT_EQ(o["decoded"]["sections"][0]["text"].asString(), "AB");
    ASSERT_EQ(o["answers"].size(), 1u);
    EXPECT_TRUE(o["answers"][0]["ok"].asBool());
    EXPECT_EQ(o["report"].asString().rfind("frame 1 (127.0.65.31:10000): V5", 0), 0u);
    EXPECT_NE(j.err.find("connection 1: "), std::string::npos) << "the lines go to standard error";
}

TEST(DecodeCapture, NoAnswerAndAMalformedAnswerAreSaid) {
    const tooltest::TempFolder folder;
    const std::string silent = Capture(folder, WorkedV6Frame(), {}, false);
    tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", silent});
    // A missing answer is reported but is no failure: the frame is well formed, so the status
    // stays 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n  not answered\n"), std::string::npos) << r.out;

    std::vector<wiretest::CaptureSegment> segments = wiretest::InPieces(WorkedV6Frame(), {});
    Bytes shortAnswer = screen::DefaultReply();
    // 5 of the answer's 18 bytes are left: its beginning is right and only its length is wrong.
    shortAnswer.resize(5);
    segments.push_back(wiretest::CaptureSegment{false, shortAnswer});
    const std::string path = folder.Path() + "/short.pcap";
    std::string error;
    ASSERT_TRUE(wiretest::WriteCapture(path, segments, wiretest::CaptureEnds(), error)) << error;
    r = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
    // The frame itself is well formed here; the malformed answer alone makes the status 5.
    EXPECT_EQ(r.status, 5) << r.out;
    EXPECT_NE(r.out.find("  answer malformed (5 bytes, where an answer has 18): 55 AA 00 00 00"), std::string::npos)
        << r.out;
}

TEST(DecodeFrames, BackToBackWithTheBytesAfterAFrame) {
    const tooltest::TempFolder folder;
    // The V5 transfer ends in zero padding with the V6 frame right behind it, so decode has to
    // step over the padding to find frame 2 and not report it as stray bytes.
    const std::string file = Write(folder, "two.bin", Cat({WorkedV5Transfer("CD"), WorkedV6Frame("EF"), Zeros(7)}));
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", file});
    EXPECT_EQ(r.status, 0) << r.err;
    const size_t second = r.out.find("frame 2: V6");
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_NE(FrameReport(r.out).find("\"CD\""), std::string::npos) << r.out;
    // second points at the heading itself, which FrameReport accepts as a start, so this reads the
    // report of frame 2 and not the one after it.
    EXPECT_NE(FrameReport(r.out, second).find("\"EF\""), std::string::npos) << r.out;
    // Searched from frame 2 onwards, so the 7 bytes must be told with that frame.
    EXPECT_NE(r.out.find("  7 more bytes after the frame were ignored\n", second), std::string::npos) << r.out;
}

struct FormCase {
    const char* name;
    std::vector<std::string> args;  // {file} is the file
    std::string content;
    // In the cases below, 4 means that the input could not be read, or not in the form asked for;
    // 5 means that it was read but held no well formed frame. The text "55AA0000" forced to raw is
    // thus 8 bytes of characters and gives 5.
    int status;
    const char* said;  // on standard output, or else on standard error
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class DecodeForced : public ::testing::TestWithParam<FormCase> {};

TEST_P(DecodeForced, FormAndStatus) {
    const FormCase& c = GetParam();
    const tooltest::TempFolder folder;
    const std::string file = folder.Write("input", c.content);
    std::vector<std::string> args = {"decode"};
    // Only an argument that is exactly {file} is replaced. The Missing case names a path of its
    // own, so the file written above goes unused there.
    for (const std::string& a : c.args) args.push_back(a == "{file}" ? file : a);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // A refusal is told on standard error and a report on standard output; the two are joined so
    // that one field can serve both kinds of case.
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeForced,
    ::testing::Values(
        FormCase{"HexForcedOnBytes", {"--format", "hex", "{file}"}, "U\xAA", 4, "is no hexadecimal text: line 1, column 1"},
        FormCase{"RawForcedOnHex", {"--format=raw", "{file}"}, "55AA0000", 5, "raw bytes, 8 bytes"},
        FormCase{"PcapForcedOnHex", {"--format", "pcap", "{file}"}, "55AA0000", 4, "is no capture libpcap reads"},
        FormCase{"OddDigits", {"--format", "hex", "{file}"}, "55AA0", 4, "'55AA0' is not hexadecimal"},
        FormCase{"StrayBytes", {"{file}"}, "hello", 5, "frame 1: malformed frame, 5 bytes received"},
        FormCase{"Missing", {"/nonexistent/frames.bin"}, "", 4, "ledctl: cannot read /nonexistent/frames.bin"}),
    [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(DecodePictures, OneFileEachFrameByNumber) {
    const tooltest::TempFolder folder;
    const std::string file = Write(folder, "two.bin", Cat({WorkedV6Frame("AB"), WorkedV6Frame("CD")}));
    // Two frames would otherwise share one picture file; {n} becomes the frame's number, counted
    // from 1, wherever it stands in the name.
    const std::string pattern = folder.Path() + "/frame-{n}.png";
    const tooltest::SplitResult r =
        tooltest::RunSplit(LEDCTL_PATH, {"decode", file, "--png", pattern, "--gif", folder.Path() + "/f{n}.gif"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : {"/frame-1.png", "/frame-2.png", "/f1.gif", "/f2.gif"}) {
        std::ifstream in(folder.Path() + name, std::ios::binary);
        // Zeroed, so that a picture that is missing or too short leaves bytes matching neither
        // signature.
        char magic[4] = {};
        in.read(magic, 4);
        // Either signature is accepted for either name: the first four bytes of a PNG, or the
        // first three of a GIF.
        EXPECT_TRUE(std::string(magic, 4) == "\x89PNG" || std::string(magic, 3) == "GIF") << name << "\n" << r.out;
        EXPECT_NE(r.out.find(folder.Path() + name), std::string::npos) << r.out;
    }
}

}  // namespace

// A connection whose two ends are one address and port, carrying bytes and
// then opened again by a SYN, is read to its end: the SYN opens another.
TEST(DecodeCapture, AConnectionToItselfOpenedAgainIsReadToItsEnd) {
    const tooltest::TempFolder folder;
    const std::string path = folder.Path() + "/self.pcap";
    const uint32_t self = 0x7F003F07;  // 127.0.63.7
    const Bytes frame = WorkedV6Frame();
    // Both ends are the same, so address and port cannot tell the directions apart. The first
    // frame takes sequence numbers 1 to 107. The SYN (0x02) at 1000 takes one number itself, so
    // the second frame's data starts at 1001.
    WriteRawCapture(path, {
                              {self, self, 10000, 10000, 1, 0x18, frame},
                              {self, self, 10000, 10000, 1000, 0x02, {}},
                              {self, self, 10000, 10000, 1001, 0x18, frame},
                          });
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
    // A shell gives 128 plus the signal's number for a command that a signal ended, so a crash
    // shows here as 128 or more.
    EXPECT_LT(r.status, 128) << "ended by a signal";
    // Frame 2 comes after the second SYN, so it is told only if reading went on past the
    // reopening.
    EXPECT_NE(r.out.find("frame 2 "), std::string::npos) << r.out << r.err;
}

struct CaptureFormCase {
    const char* name;
    // In the cases, the file's magic number (0xA1B23C4D for nanoseconds, 0xA1B2C3D4 for
    // microseconds), the link type (101 for raw IP, 1 for Ethernet) and the VLAN tag types,
    // outermost first.
    CaptureForm form;
};

void PrintTo(const CaptureFormCase& c, std::ostream* os) { *os << c.name; }

class DecodeCaptureForms : public ::testing::TestWithParam<CaptureFormCase> {};

// A capture of nanoseconds, and Ethernet with no tag, one VLAN tag or two
// stacked (QinQ), tell the same connection, frame and answer as a capture of
// raw IP in microseconds, at the same times: a nanosecond time is told to the
// microsecond, the nanoseconds after it dropped.
TEST_P(DecodeCaptureForms, TellTheSameAsRawIpInMicroseconds) {
    const CaptureFormCase& c = GetParam();
    const tooltest::TempFolder folder;
    const uint32_t client = 0x7F00471E, screen = 0x7F00471F;  // 127.0.71.30, 127.0.71.31
    const Bytes frame = WorkedV6Frame();
    // A handshake's SYN and SYN-ACK (0x12), the frame in two pieces, then the answer. A SYN takes
    // one sequence number, so data starts at 1001 and 5001, and the second piece at 1001 + 40 =
    // 1041.
    const std::vector<RawPacket> packets = {
        {client, screen, 40000, 10000, 1000, 0x02, {}},
        {screen, client, 10000, 40000, 5000, 0x12, {}},
        {client, screen, 40000, 10000, 1001, 0x18, Bytes(frame.begin(), frame.begin() + 40)},
        {client, screen, 40000, 10000, 1041, 0x18, Bytes(frame.begin() + 40, frame.end())},
        {screen, client, 10000, 40000, 5001, 0x18, screen::DefaultReply()},
    };
    const std::string plain = folder.Path() + "/plain.pcap";
    const std::string other = folder.Path() + "/other.pcap";
    WriteRawCapture(plain, packets);
    WriteRawCapture(other, packets, c.form);
    // UTC is set for both runs, so the times written out below hold whatever the zone of the host.
    const tooltest::SplitResult want = tooltest::RunSplit("env", {"TZ=UTC", LEDCTL_PATH, "decode", plain});
    const tooltest::SplitResult got = tooltest::RunSplit("env", {"TZ=UTC", LEDCTL_PATH, "decode", other});
    ASSERT_EQ(want.status, 0) << want.out << want.err;
    EXPECT_EQ(got.status, 0) << got.out << got.err;
    // Besides being checked, this start is relied on below, where the path at the front of the
    // report is replaced.
    EXPECT_EQ(want.out.rfind(plain + ": capture, 1 connection to port 10000\n", 0), 0u) << want.out;
    EXPECT_NE(want.out.find(
                  "connection 1: 127.0.71.30:40000 to 127.0.71.31:10000, opened 1970-01-01 00:00:01.250000 +0000\n"),
              std::string::npos)
        << want.out;
    EXPECT_NE(want.out.find("frame 1 (127.0.71.31:10000): V6"), std::string::npos) << want.out;
    // Packet 0 is at 1.250000 s and each later one a second and a microsecond after the one
    // before. The frame's time is that of packet 3, its last piece, at 4.250003; the answer is
    // packet 4, at 5.250004.
    EXPECT_NE(
        want.out.find("  sent 1970-01-01 00:00:04.250003 +0000, in 2 TCP segments\n  answer: 18 bytes: 55 AA 00 00 00 "
                      "01 00 DA 00 00 00 00 00 00 00 00 0D 0A (receiver 0, source 1, command 0xDA00), at "
                      "1970-01-01 00:00:05.250004 +0000\n"),
        std::string::npos)
        << want.out;
    // Only the file's name at the very start may differ; comparing the rest whole covers each
    // time, address and answer at once.
    std::string expected = want.out;
    expected.replace(0, plain.size(), other);
    EXPECT_EQ(got.out, expected);

    // The JSON output is checked on the other form only, against the times and text that the plain
    // capture gave.
    const tooltest::SplitResult json = tooltest::RunSplit("env", {"TZ=UTC", LEDCTL_PATH, "decode", "--json", other});
    const std::vector<Json::Value> objects = tooltest::JsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u) << json.out << json.err;
    EXPECT_EQ(objects[0]["connection"]["opened"].asString(), "1970-01-01 00:00:01.250000 +0000");
    ASSERT_EQ(objects[0]["answers"].size(), 1u);
    EXPECT_EQ(objects[0]["answers"][0]["time"].asString(), "1970-01-01 00:00:05.250004 +0000");
    EXPECT_EQ(objects[0]["decoded"]["sections"][0]["text"].asString(), "AB");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, DecodeCaptureForms, ::testing::Values(
    CaptureFormCase{"RawIpNanoseconds", {0xA1B23C4D, 101, {}}},
    CaptureFormCase{"Ethernet", {0xA1B2C3D4, 1, {}}},
    CaptureFormCase{"EthernetNanoseconds", {0xA1B23C4D, 1, {}}},
    CaptureFormCase{"OneVlanTag", {0xA1B2C3D4, 1, {0x8100}}},
    CaptureFormCase{"QinQ", {0xA1B2C3D4, 1, {0x88A8, 0x8100}}},
    CaptureFormCase{"TwoCustomerTags", {0xA1B23C4D, 1, {0x8100, 0x8100}}}),
    [](const ::testing::TestParamInfo<CaptureFormCase>& i) { return std::string(i.param.name); });
// clang-format on

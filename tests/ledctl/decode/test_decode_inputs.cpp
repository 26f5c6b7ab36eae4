// What ledctl decode takes: regular files and standard input, up to
// --max-size; a capture's screens on another port (--port); times with their
// offset from UTC; each frame's bytes in --json.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "raw_capture.h"
#include "run_command.h"
#include "wire_bytes.h"

namespace {

struct RefusedCase {
    const char* name;
    std::vector<std::string> args;  // {dir} is a temporary folder
    const char* said;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the struct's
// bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DecodeRefuses : public ::testing::TestWithParam<RefusedCase> {};

// Refused by name, at once: nothing is read from a device or a FIFO (the run
// would not end, or end out of memory).
TEST_P(DecodeRefuses, ByItsName) {
    const RefusedCase& c = GetParam();
    const tooltest::TempFolder folder;
    // The FIFO has no writer, so a plain open for reading would block and the run would hang
    // instead of failing.
    ASSERT_EQ(mkfifo((folder.Path() + "/fifo").c_str(), 0600), 0);
    // 2000 bytes are over both limits the cases set, 1K (1024) and 1000.
    folder.Write("large.bin", std::string(2000, 'x'));
    std::vector<std::string> args = {"decode"};
    std::string redirect;  // "< FILE": standard input
    // Taken by value, because the marker is replaced in the copy; the parameter itself is const.
    for (std::string a : c.args) {
        const size_t at = a.find("{dir}");
        if (at != std::string::npos) a.replace(at, 5, folder.Path());
        // A redirection is kept out of the arguments and handed to RunSplit apart. For "<
        // {dir}/large.bin" the folder is already filled in by now, and the "-" before it stays an
        // argument, telling decode to read standard input.
        if (a[0] == '<') {
            redirect = a;
        } else {
            args.push_back(a);
        }
    }
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, args, redirect);
    EXPECT_EQ(r.status, 4) << r.out << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // A refused input must not leave part of a report on standard output.
    EXPECT_EQ(r.out.find("frame "), std::string::npos) << r.out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Inputs, DecodeRefuses, ::testing::Values(
    RefusedCase{"DevZero", {"/dev/zero"}, "cannot read /dev/zero: not a regular file (a character device)"},
    RefusedCase{"Fifo", {"{dir}/fifo"}, "/fifo: not a regular file (a FIFO)"},
    RefusedCase{"Folder", {"{dir}"}, ": not a regular file (a directory)"},
    RefusedCase{"LargerThanMaxSize", {"--max-size", "1K", "{dir}/large.bin"}, "/large.bin: larger than 1 KiB (--max-size)"},
    RefusedCase{"LargerOnStandardInput", {"--max-size", "1000", "-", "< {dir}/large.bin"}, "larger than 1000 bytes"}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(DecodeMaxSize, AFileUpToTheLimitIsRead) {
    const tooltest::TempFolder folder;
    const Bytes frame = WorkedV6Frame();
    const std::string file = folder.Write("frame.bin", std::string(frame.begin(), frame.end()));
    // The worked frame is exactly 107 bytes, so this is the limit's edge: a file as large as
    // --max-size is read, and only a larger one is refused.
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--max-size", "107", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frame 1: V6"), std::string::npos) << r.out;
}

// A connection to 10000 and one to 9520: each port chooses its own.
std::string TwoPorts(const tooltest::TempFolder& folder) {
    const std::string path = folder.Path() + "/ports.pcap";
    const uint32_t client = 0x7F004C01, screen = 0x7F004C02;  // 127.0.76.1, 127.0.76.2
    // Each packet carries a whole frame with flags 0x18 (PSH and ACK). There is no SYN, so a
    // connection has to be taken up from its first data packet. The texts AB and CD tell which
    // port's frame was reported.
    WriteRawCapture(path, {
                              {client, screen, 40000, 10000, 1, 0x18, WorkedV6Frame("AB")},
                              {client, screen, 40001, 9520, 1, 0x18, WorkedV6Frame("CD")},
                          });
    return path;
}

TEST(DecodePort, ACaptureOfAnotherPort) {
    const tooltest::TempFolder folder;
    const std::string path = TwoPorts(folder);
    // Without --port the screen's port is 10000. Each run should tell its own connection and count
    // the other port's single packet as left out.
    const tooltest::SplitResult usual = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
    const tooltest::SplitResult other = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--port", "9520", path});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_NE(usual.out.find(": capture, 1 connection to port 10000; 1 other packet left out\n"), std::string::npos)
        << usual.out;
    EXPECT_NE(usual.out.find("\"AB\""), std::string::npos) << usual.out;
    EXPECT_NE(other.out.find(": capture, 1 connection to port 9520; 1 other packet left out\n"), std::string::npos)
        << other.out;
    EXPECT_NE(other.out.find("frame 1 (127.0.76.2:9520): V6"), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("\"CD\""), std::string::npos) << other.out;
    // Finding CD is not enough: the frame to port 10000 must also be gone from this report.
    EXPECT_EQ(other.out.find("\"AB\""), std::string::npos) << other.out;
}

struct ZoneCase {
    const char* tz;
    const char* opened;  // packet 0: 1 s and 250000 us after the epoch
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.tz; }

class DecodeZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(DecodeZone, TimesCarryTheirOffsetFromUtc) {
    const ZoneCase& c = GetParam();
    const tooltest::TempFolder folder;
    const std::string path = TwoPorts(folder);
    const std::string tz = std::string("TZ=") + c.tz;
    // The zone is set through env, for the ledctl process alone, so the test's own environment
    // stays as it was and cases do not affect each other.
    const tooltest::SplitResult r = tooltest::RunSplit("env", {tz, LEDCTL_PATH, "decode", path});
    // The line end is part of what is sought, so nothing may follow the offset on the line.
    EXPECT_NE(r.out.find(std::string(", opened ") + c.opened + "\n"), std::string::npos) << r.out;
    // The connection to port 10000 has one packet, packet 0, so it is opened and its frame sent at
    // the same moment, and one expected time serves for both.
    EXPECT_NE(r.out.find(std::string("  sent ") + c.opened + ", in 1 TCP segment\n"), std::string::npos) << r.out;
    const tooltest::SplitResult j = tooltest::RunSplit("env", {tz, LEDCTL_PATH, "decode", "--json", path});
    const std::vector<Json::Value> objects = tooltest::JsonLines(j.out);
    ASSERT_EQ(objects.size(), 1u) << j.out;
    // The JSON times are strings in the same form as the text report's, offset included.
    EXPECT_EQ(objects[0]["connection"]["opened"].asString(), c.opened);
    EXPECT_EQ(objects[0]["time"].asString(), c.opened);
}

// POSIX zones, needing no zone files: the offset is the one west of UTC negated.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Zones, DecodeZone, ::testing::Values(
    ZoneCase{"UTC0", "1970-01-01 00:00:01.250000 +0000"},
    ZoneCase{"XYZ-5:30", "1970-01-01 05:30:01.250000 +0530"},
    ZoneCase{"ABC8", "1969-12-31 16:00:01.250000 -0800"}),
    [](const ::testing::TestParamInfo<ZoneCase>& i) { return std::to_string(i.index); });
// clang-format on

std::string Hex(const Bytes& b) {
    // Two lower case digits a byte, the high half first, with no separators: 0x5A gives "5a". The
    // test compares whole strings, so the letter case and the missing spaces matter.
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += kDigits[c >> 4];
        s += kDigits[c & 0x0F];
    }
    return s;
}

TEST(DecodeJson, EachFrameCarriesItsBytes) {
    const tooltest::TempFolder folder;
    const Bytes v5 = WorkedV5Transfer("CD"), v6 = WorkedV6Frame("EF");
    // Zero bytes follow both frames but count differently: those of the V5 transfer are its
    // padding and belong to its hex, while the 7 at the end lie outside the V6 frame and are only
    // counted.
    const Bytes all = Cat({v5, v6, Zeros(7)});
    const std::string file = folder.Write("two.bin", std::string(all.begin(), all.end()));
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--json", file});
    const std::vector<Json::Value> objects = tooltest::JsonLines(r.out);
    // An ASSERT, since both objects are indexed below.
    ASSERT_EQ(objects.size(), 2u) << r.out;
    EXPECT_EQ(objects[0]["hex"].asString(), Hex(v5));  // the frame and its padding
    EXPECT_EQ(objects[1]["hex"].asString(), Hex(v6));  // the 7 bytes after it are not the frame's
    EXPECT_EQ(objects[1]["bytesAfterFrame"].asInt(), 7);
}

}  // namespace

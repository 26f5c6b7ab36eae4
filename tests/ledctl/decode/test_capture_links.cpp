// ledctl decode of captures on the other links it reads: Linux cooked
// (v1 and v2) and BSD loopback, whose 4-byte address family is in the byte
// order of the machine that captured, little- or big-endian. Each tells the
// same connection, frame and answer as a capture of raw IP of the same
// packets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ledctl_fixtures.h"
#include "raw_capture.h"
#include "run_command.h"
#include "standin_screen.h"
#include "wire_bytes.h"

namespace {

struct LinkCase {
    const char* name;
    uint32_t linkType;
    Bytes header;  // before each packet's IPv4 header
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class DecodeCaptureLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DecodeCaptureLinks, TellTheSameAsRawIp) {
    const LinkCase& c = GetParam();
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const uint32_t client = 0x7F007946, screen = 0x7F007947;  // 127.0.121.70, 127.0.121.71
    const Bytes frame = WorkedV6Frame();
    const std::vector<RawPacket> packets = FrameAndAnswer(client, screen, frame, screen::DefaultReply());
    const std::string plain = folder.Path() + "/plain.pcap";
    const std::string other = folder.Path() + "/other.pcap";
    WriteRawCapture(plain, packets);
    WriteRawCapture(other, packets, {0xA1B2C3D4, c.linkType, {}}, c.header);
    const tooltest::SplitResult want = tooltest::RunSplit("env", {"TZ=UTC", LEDCTL_PATH, "decode", plain});
    const tooltest::SplitResult got = tooltest::RunSplit("env", {"TZ=UTC", LEDCTL_PATH, "decode", other});
    ASSERT_EQ(want.status, 0) << want.out << want.err;
    EXPECT_EQ(want.out.rfind(plain + ": capture, 1 connection to port 10000\n", 0), 0u) << want.out;
    EXPECT_NE(want.out.find("connection 1: 127.0.121.70:40000 to 127.0.121.71:10000, opened 1970-01-01 "
                            "00:00:01.250000 +0000\n"),
              std::string::npos)
        << want.out;
    EXPECT_NE(want.out.find("frame 1 (127.0.121.71:10000): V6"), std::string::npos) << want.out;
    EXPECT_NE(want.out.find("  answer: 18 bytes: 55 AA 00 00 00 01 00 DA"), std::string::npos) << want.out;
    EXPECT_EQ(got.status, 0) << got.out << got.err;
    std::string expected = want.out;
    expected.replace(0, plain.size(), other);
    EXPECT_EQ(got.out, expected);
    EXPECT_EQ(got.err, want.err);
}

// Linux cooked v1: packet type, ARPHRD type, address length, 8 bytes of
// address, then the protocol (0x0800, big-endian).
const Bytes kCookedV1 = {0x00, 0x00, 0x03, 0x04, 0x00, 0x06, 0x02, 0x00,
                         0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x08, 0x00};
// Linux cooked v2: the protocol first (big-endian), 2 reserved bytes, the
// interface index, the ARPHRD type, packet type, address length, 8 bytes of
// address.
const Bytes kCookedV2 = {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 0x04,
                         0x00, 0x06, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Links, DecodeCaptureLinks, ::testing::Values(
    LinkCase{"LinuxCookedV1",         113, kCookedV1},
    LinkCase{"LinuxCookedV2",         276, kCookedV2},
    LinkCase{"LoopbackLittleEndian",  0,   {0x02, 0x00, 0x00, 0x00}},
    LinkCase{"LoopbackBigEndian",     0,   {0x00, 0x00, 0x00, 0x02}}),
    [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace

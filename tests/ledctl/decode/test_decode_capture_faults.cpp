// ledctl decode on captures as they come from site: cut or damaged after
// their header (a killed tcpdump, a cut cable), packets cut by the snap
// length, retransmissions whose bytes differ from the first copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "json_lines.h"
#include "ledctl_fixtures.h"
#include "raw_capture.h"
#include "run_command.h"
#include "wire_bytes.h"

namespace {

const uint32_t kClient = 0x7F004A1E, kScreen = 0x7F004A1F;  // 127.0.74.30, 127.0.74.31

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

uint32_t Le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void SetLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where packet k (from 0) of a pcap file begins: its record header.
size_t RecordAt(const Bytes& file, size_t k) {
    size_t at = 24;
    for (size_t i = 0; i < k; ++i) at += 16 + Le32(file, at + 8);
    return at;
}

// Two connections, each one frame in two segments and an answer: packets 0-2, then 3-5.
std::vector<RawPacket> TwoConnections() {
    const Bytes frame = WorkedV6Frame();
    const Bytes head(frame.begin(), frame.begin() + 40), tail(frame.begin() + 40, frame.end());
    return {
        {kClient, kScreen, 40000, 10000, 1, 0x18, head},
        {kClient, kScreen, 40000, 10000, 41, 0x18, tail},
        {kScreen, kClient, 10000, 40000, 1, 0x18, screen::DefaultReply()},
        {kClient, kScreen, 40001, 10000, 1, 0x18, head},
        {kClient, kScreen, 40001, 10000, 41, 0x18, tail},
        {kScreen, kClient, 10000, 40001, 1, 0x18, screen::DefaultReply()},
    };
}

struct DamageCase {
    const char* name;
    // Damages the file; gives the packet (from 1) where it stops.
    size_t (*damage)(Bytes& file);
    const char* libpcapSays;
    bool secondFrameCut;  // the damage falls inside the second connection's frame
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DecodeDamagedCapture : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DecodeDamagedCapture, TellsThePacketsBeforeAndWhereItStopped) {
    const DamageCase& c = GetParam();
    const tooltest::TempFolder folder;
    const std::string path = folder.Path() + "/cut.pcap";
    WriteRawCapture(path, TwoConnections());
    Bytes file = ReadFile(path);
    const size_t packet = c.damage(file);
    const size_t offset = RecordAt(file, packet - 1);
    WriteFile(path, file);

    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
    EXPECT_EQ(r.status, 4) << r.out << r.err;
    // The first connection whole, with its answer.
    EXPECT_NE(r.out.find("frame 1 (127.0.74.31:10000): V6"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  answer: 18 bytes: 55 AA"), std::string::npos) << r.out;
    const std::string where = "the capture stops at packet " + std::to_string(packet) + ", at byte " +
                              std::to_string(offset) + " (damaged or cut): ";
    EXPECT_NE(r.err.find(where + c.libpcapSays), std::string::npos) << r.err;
    const size_t second = r.out.find("frame 2 (127.0.74.31:10000): ");
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::string cut = "frame 2 (127.0.74.31:10000): cut by the capture, 40 of the 107 bytes";
    EXPECT_EQ(r.out.compare(second, cut.size(), cut) == 0, c.secondFrameCut) << r.out;
    EXPECT_EQ(r.out.find("malformed"), std::string::npos) << r.out;

    const tooltest::SplitResult j = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--json", path});
    const std::vector<Json::Value> objects = tooltest::JsonLines(j.out);
    ASSERT_EQ(objects.size(), 3u) << j.out;
    EXPECT_EQ(objects[0]["verdict"].asString(), "whole");
    EXPECT_EQ(objects[1]["verdict"].asString(), c.secondFrameCut ? "cut by the capture" : "whole");
    EXPECT_EQ(objects[2]["damage"]["packet"].asUInt64(), packet);
    EXPECT_EQ(objects[2]["damage"]["offset"].asUInt64(), offset);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Damages, DecodeDamagedCapture, ::testing::Values(
    DamageCase{"CutInsideAPacket", [](Bytes& f) { f.resize(RecordAt(f, 4) + 16 + 10); return size_t{5}; },
               "truncated dump file", true},
    DamageCase{"CutInsideARecordHeader", [](Bytes& f) { f.resize(RecordAt(f, 5) + 7); return size_t{6}; },
               "truncated dump file", false},
    DamageCase{"ARecordOfNoLength", [](Bytes& f) { SetLe32(f, RecordAt(f, 4) + 8, 0x7FFFFFFF); return size_t{5}; },
               "invalid packet capture length", true}),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });
// clang-format on

// A packet the snap length cut: its record keeps caplen of the len bytes sent.
void CutBySnapLength(Bytes& file, size_t k, uint32_t caplen) {
    const size_t at = RecordAt(file, k);
    const uint32_t had = Le32(file, at + 8);
    SetLe32(file, at + 8, caplen);
    file.erase(file.begin() + static_cast<long>(at + 16 + caplen), file.begin() + static_cast<long>(at + 16 + had));
}

TEST(DecodeSnapLength, AFrameInAPacketTheSnapLengthCutIsCutByTheCapture) {
    const tooltest::TempFolder folder;
    const std::string path = folder.Path() + "/snapped.pcap";
    std::vector<RawPacket> packets = TwoConnections();
    packets.resize(2);  // the first connection's frame, unanswered
    WriteRawCapture(path, packets);
    Bytes file = ReadFile(path);
    CutBySnapLength(file, 1, 40 + 20);  // 20 of the 67 payload bytes kept
    WriteFile(path, file);

    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("frame 1 (127.0.74.31:10000): cut by the capture, 60 of the 107 bytes its header announces"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  the capture lacks bytes to the screen after the 60 shown (a packet cut by the capture's "
                         "snap length)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("malformed"), std::string::npos) << r.out;

    // The same bytes, the packet whole but shorter, are a frame cut by the close.
    std::vector<RawPacket> closed = packets;
    closed[1].data.resize(20);
    WriteRawCapture(path, closed);
    const tooltest::SplitResult c = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--json", path});
    EXPECT_EQ(c.status, 5) << c.out << c.err;
    const std::vector<Json::Value> objects = tooltest::JsonLines(c.out);
    ASSERT_EQ(objects.size(), 1u) << c.out;
    EXPECT_EQ(objects[0]["verdict"].asString(), "cut by the close");
}

struct RetransmitCase {
    const char* name;
    size_t changed;  // the byte of the retransmitted copy changed; npos: none
    const char* said;
};

void PrintTo(const RetransmitCase& c, std::ostream* os) { *os << c.name; }

class DecodeRetransmission : public ::testing::TestWithParam<RetransmitCase> {};

TEST_P(DecodeRetransmission, ADifferingCopyIsTold) {
    const RetransmitCase& c = GetParam();
    const tooltest::TempFolder folder;
    const std::string path = folder.Path() + "/again.pcap";
    std::vector<RawPacket> packets = TwoConnections();
    packets.resize(3);
    RawPacket again = packets[0];  // the first segment sent again, after the rest
    if (c.changed != std::string::npos) again.data[c.changed] ^= 0xFF;
    packets.insert(packets.begin() + 2, again);
    WriteRawCapture(path, packets);

    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The first copy is taken: the frame is whole either way.
    EXPECT_NE(r.out.find("frame 1 (127.0.74.31:10000): V6"), std::string::npos) << r.out;
    if (c.said == nullptr) {
        EXPECT_EQ(r.out.find(" retransmitted segment"), std::string::npos) << r.out;
    } else {
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
    const tooltest::SplitResult j = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--json", path});
    const std::vector<Json::Value> objects = tooltest::JsonLines(j.out);
    ASSERT_EQ(objects.size(), 1u) << j.out;
    EXPECT_EQ(objects[0].isMember("differing to the screen"), c.said != nullptr) << j.out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Copies, DecodeRetransmission, ::testing::Values(
    RetransmitCase{"TheSame", std::string::npos, nullptr},
    RetransmitCase{"OneByteOther", 25,
                   "  1 retransmitted segment to the screen differs from the first copy, from byte 25 on; the first "
                   "copy is taken\n"}),
    [](const ::testing::TestParamInfo<RetransmitCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace

// What decode reads costs in proportion to the bytes: each byte of a file or
// a connection goes to the judge once, whatever frame heads it holds. The
// counts are checked, not the time (the time belongs to a benchmark).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_stream.h"
#include "ledctl_fixtures.h"
#include "raw_capture.h"
#include "run_command.h"

namespace {

const size_t kHeads = 200000;

Bytes Heads(size_t n) {
    Bytes b;
    for (size_t i = 0; i < n; ++i) b.insert(b.end(), {0x55, 0xAA, 0x00, 0x00});
    return b;
}

TEST(DecodeCost, AConnectionOfManyHeadsIsJudgedOnce) {
    const Bytes b = Heads(kHeads);
    const std::vector<ledctl::TransferReading> r = ledctl::ReadConnection(b.data(), b.size(), false);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].reading.TransferBytes() + r[0].reading.afterBytes, b.size());
    EXPECT_LE(r[0].reading.TransferBytes(), size_t{536});
}

TEST(DecodeCost, AFileOfManyHeadsGivesEachByteToOneTransfer) {
    const Bytes b = Heads(kHeads);
    const std::vector<ledctl::TransferReading> r = ledctl::ReadTransfers(b.data(), b.size());
    // A transfer looks for the next behind its header: the heads inside the first header go with it.
    ASSERT_GT(r.size(), kHeads - 5);
    size_t judged = 0;
    for (const ledctl::TransferReading& t : r) {
        EXPECT_EQ(t.offset, judged);
        judged += t.reading.TransferBytes() + t.reading.afterBytes;
    }
    EXPECT_EQ(judged, b.size());
}

TEST(DecodeCost, ACaptureOfManyHeadsInOneConnectionIsOneFrame) {
    const tooltest::TempFolder folder;
    const std::string path = folder.Path() + "/heads.pcap";
    const Bytes b = Heads(kHeads);
    std::vector<RawPacket> packets;
    for (size_t at = 0; at < b.size(); at += 1400) {
        const size_t n = std::min<size_t>(1400, b.size() - at);
        packets.push_back(RawPacket{0x7F004B01, 0x7F004B02, 40000, 10000, static_cast<uint32_t>(1 + at), 0x18,
                                    Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n))});
    }
    WriteRawCapture(path, packets);
    const tooltest::SplitResult r = tooltest::RunSplit(LEDCTL_PATH, {"decode", path});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.out.find("frame 1 "), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_EQ(r.out.find("frame 2 "), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("  " + std::to_string(b.size() - 536) + " more bytes after the frame were ignored\n"),
              std::string::npos)
        << r.out.substr(0, 2000);
}

}  // namespace

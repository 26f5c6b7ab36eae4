// The capture read as a stream: each connection told as soon as it is over
// and forgotten, in the order of the connections' first packets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capture_file.h"
#include "ledctl_fixtures.h"
#include "raw_capture.h"
#include "standin_screen.h"
#include "wire_bytes.h"

namespace {

constexpr uint32_t kScreen = 0x7F00A001;  // 127.0.160.1

// Connection k from 127.0.161.(k+1): handshake, a frame, the answer, a FIN each way and the last ACK.
void AddConnection(std::vector<RawPacket>& packets, uint32_t k, bool close = true) {
    const uint32_t client = 0x7F00A101 + k;
    const uint16_t port = static_cast<uint16_t>(30000 + k);
    const Bytes frame = WorkedV6Frame();
    const uint32_t end = 1001 + static_cast<uint32_t>(frame.size());
    packets.push_back({client, kScreen, port, 10000, 1000, 0x02, {}});
    packets.push_back({kScreen, client, 10000, port, 5000, 0x12, {}});
    packets.push_back({client, kScreen, port, 10000, 1001, 0x18, frame});
    packets.push_back({kScreen, client, 10000, port, 5001, 0x18, screen::DefaultReply()});
    if (!close) return;
    packets.push_back({client, kScreen, port, 10000, end, 0x11, {}});
    packets.push_back({kScreen, client, 10000, port, 5019, 0x11, {}});
    packets.push_back({client, kScreen, port, 10000, end + 1, 0x10, {}});
}

bool OpenStream(const std::string& path, ledctl::CaptureStream& stream) {
    FILE* f = fopen(path.c_str(), "rb");
    std::string error;
    return f != nullptr && stream.Open(f, 10000, error);
}

TEST(CaptureStream, AConnectionIsToldOnceOverAndTheConnectionsHeldDoNotGrow) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::vector<RawPacket> packets;
    const uint32_t connections = 300;
    for (uint32_t k = 0; k < connections; ++k) AddConnection(packets, k);
    const std::string path = folder.Path() + "/many.pcap";
    WriteRawCapture(path, packets);

    ledctl::CaptureStream stream;
    ASSERT_TRUE(OpenStream(path, stream));
    ledctl::CapturedConnection c;
    ASSERT_TRUE(stream.Next(c));
    // The first is told once its FINs are seen, long before the capture's end.
    EXPECT_LE(stream.PacketsRead(), 7u);
    EXPECT_EQ(c.clientPort, 30000);
    EXPECT_EQ(c.toScreen.bytes, WorkedV6Frame());
    EXPECT_EQ(c.fromScreen.bytes, screen::DefaultReply());
    size_t told = 1;
    while (stream.Next(c)) {
        EXPECT_EQ(c.clientPort, 30000 + told);
        EXPECT_LE(stream.Held(), 1u);
        ++told;
    }
    EXPECT_EQ(told, connections);
    EXPECT_EQ(stream.PacketsRead(), packets.size());
    // The last ACKs of the connections over are theirs: left out, not connections of their own.
    EXPECT_EQ(stream.OtherPackets(), 0u);
    EXPECT_LE(stream.MostHeld(), 2u);  // the finished ones forgotten: never all 300
}

TEST(CaptureStream, AConnectionOverWaitsForOneOpenedBeforeIt) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::vector<RawPacket> packets;
    AddConnection(packets, 0, false);  // never closed
    for (uint32_t k = 1; k <= 20; ++k) AddConnection(packets, k);
    const std::string path = folder.Path() + "/held.pcap";
    WriteRawCapture(path, packets);

    ledctl::CaptureStream stream;
    ASSERT_TRUE(OpenStream(path, stream));
    ledctl::CapturedConnection c;
    ASSERT_TRUE(stream.Next(c));
    EXPECT_EQ(c.clientPort, 30000);  // told at the end, first as it was opened first
    EXPECT_EQ(stream.PacketsRead(), packets.size());
    EXPECT_EQ(stream.MostHeld(), 21u);
    for (uint32_t k = 1; k <= 20; ++k) {
        ASSERT_TRUE(stream.Next(c));
        EXPECT_EQ(c.clientPort, 30000 + k);
    }
    EXPECT_FALSE(stream.Next(c));
}

TEST(CaptureStream, ASynOnTheSamePortsEndsTheEarlierConnection) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::vector<RawPacket> packets;
    AddConnection(packets, 0, false);
    AddConnection(packets, 0, false);  // the port used again, no FIN either time
    AddConnection(packets, 1);
    const std::string path = folder.Path() + "/again.pcap";
    WriteRawCapture(path, packets);

    ledctl::CaptureStream stream;
    ASSERT_TRUE(OpenStream(path, stream));
    ledctl::CapturedConnection c;
    ASSERT_TRUE(stream.Next(c));
    EXPECT_EQ(stream.PacketsRead(), 5u);  // told at the second SYN
    EXPECT_EQ(c.toScreen.bytes, WorkedV6Frame());
    ASSERT_TRUE(stream.Next(c));
    EXPECT_EQ(c.clientPort, 30000);
    ASSERT_TRUE(stream.Next(c));
    EXPECT_EQ(c.clientPort, 30001);
    EXPECT_FALSE(stream.Next(c));
}

}  // namespace

// A capture file is read as a stream, whatever its size: --max-size bounds
// what is read whole (raw bytes, hex text, standard input), not a capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledctl_fixtures.h"
#include "raw_capture.h"
#include "run_command.h"
#include "standin_screen.h"
#include "wire_bytes.h"

namespace {

TEST(DecodeStream, ACaptureLargerThanMaxSizeIsReadAndRawBytesAreNot) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const uint32_t client = 0x7F00794A, screen = 0x7F00794B;  // 127.0.121.74, 127.0.121.75
    const Bytes frame = WorkedV6Frame();
    const std::vector<RawPacket> packets = FrameAndAnswer(client, screen, frame, screen::DefaultReply());
    const std::string capture = folder.Path() + "/site.pcap";
    WriteRawCapture(capture, packets);
    const std::string raw = folder.Write("frame.bin", std::string(frame.begin(), frame.end()));
    const std::string limit = std::to_string(frame.size() - 1);  // below either file's size

    const tooltest::SplitResult streamed = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--max-size", limit, capture});
    EXPECT_EQ(streamed.status, 0) << streamed.out << streamed.err;
    EXPECT_NE(streamed.out.find("frame 1 (127.0.121.75:10000): V6"), std::string::npos) << streamed.out;

    const tooltest::SplitResult whole = tooltest::RunSplit(LEDCTL_PATH, {"decode", "--max-size", limit, raw});
    EXPECT_EQ(whole.status, 4) << whole.out;
    EXPECT_NE(whole.err.find("larger than " + limit + " bytes (--max-size)"), std::string::npos) << whole.err;
}

}  // namespace

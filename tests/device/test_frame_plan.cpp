// Documents queued one behind the other, each for a screen of its own kind
// and size: every one goes out exactly as it goes out when it is the only
// document the device was ever given.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "capture_link.h"

namespace {

// One line moving up (V5's show code 26, V6's 94) on a screen of that type and size.
std::string MovingLine(const std::string& type, int width, int height, const std::string& text) {
    return "{\"params\":{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"treatyTypeId\":\"" + type +
           "\",\"fontConfig\":{\"color\":{\"red\":255}},\"contents\":[{\"triggerShow\":{\"tagTexts\":[{\"column\":1,"
           "\"tagText\":\"" +
           text +
           "\"}],\"fontConfig\":{\"size\":16},\"showConfig\":{\"showMode\":15},\"textArea\":{\"x\":0,\"y\":0,"
           "\"regionWidth\":" +
           std::to_string(width) + ",\"regionHeight\":" + std::to_string(height) + "}}}]}}";
}

// The frames a device sends for the documents, all queued before it connects.
std::vector<std::vector<uint8_t>> FramesOf(const std::vector<std::string>& docs) {
    CaptureLink link;
    std::vector<std::vector<uint8_t>> frames;
    {
        CTarvelDevice dev;
        dev.SetScreenLink(&link);
        for (const std::string& doc : docs) {
            std::string text = doc;
            EXPECT_EQ(dev.SetRemoteConfig(nullptr, &text[0], static_cast<DEV_UINT>(text.size())), 0) << doc;
        }
        char url[] = "CONNECT=TCP/IP;Target=127.0.50.1;Port=10000;";  // the link sends nothing
        EXPECT_EQ(dev.Connect(url), 0);
        EXPECT_TRUE(link.WaitFor(docs.size(), std::chrono::seconds(10)));
        EXPECT_EQ(dev.DisConnect(), 0);
    }
    for (const CaptureLink::Exchanged& e : link.Sent()) frames.push_back(e.bytes);
    return frames;
}

std::vector<uint8_t> AloneFrame(const std::string& doc) {
    const std::vector<std::vector<uint8_t>> frames = FramesOf({doc});
    return frames.size() == 1 ? frames[0] : std::vector<uint8_t>();
}

struct PlanCase {
    const char* name;
    std::string first;
    std::string second;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class QueuedPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(QueuedPlans, EachDocumentGoesOutAsItDoesAlone) {
    const PlanCase& c = GetParam();
    const std::vector<uint8_t> first = AloneFrame(c.first);
    const std::vector<uint8_t> second = AloneFrame(c.second);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_NE(first, second);
    const std::vector<std::vector<uint8_t>> both = FramesOf({c.first, c.second});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], first);
    EXPECT_EQ(both[1], second);
}

const std::string kV5Board = MovingLine("T1", 128, 32, "AB");
const std::string kV6Small = MovingLine("trt8", 64, 16, "CD");
const std::string kV6Large = MovingLine("trt8", 128, 32, "EF");

INSTANTIATE_TEST_SUITE_P(Cases, QueuedPlans,
                         ::testing::Values(PlanCase{"V5ThenV6", kV5Board, kV6Small},
                                           PlanCase{"V6ThenV5", kV6Small, kV5Board},
                                           PlanCase{"V6OfTwoSizes", kV6Large, kV6Small},
                                           PlanCase{"V6OfTwoSizesTheOtherWay", kV6Small, kV6Large}),
                         [](const ::testing::TestParamInfo<PlanCase>& i) { return std::string(i.param.name); });

TEST(QueuedPlan, AV5DocumentKeepsItsOwnFrameAndShowCode) {
    // The V5 document queued before a V6 one: a V5 transfer of 536 bytes whose
    // section carries V5's code for a line moving up.
    const std::vector<std::vector<uint8_t>> both = FramesOf({kV5Board, kV6Small});
    ASSERT_EQ(both.size(), 2u);
    ASSERT_EQ(both[0].size(), 536u);
    EXPECT_EQ(both[0][4], 0x00) << "the receiver address of a V5 frame";
    // Frame header 20, program header 25, then the section: show code at 17.
    EXPECT_EQ(both[0][20 + 25 + 17], 26);
    EXPECT_EQ(both[1][20 + 30 + 25 + 17], 94);
}

}  // namespace

// The state the live page reads: each section's lit LEDs at rest and its
// effect's keyframes exactly as the emulator has them, the screen's age and
// its reports.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "block_glyphs.h"
#include "frame_decoder.h"
#include "live_json.h"
#include "live_state.h"
#include "wire_bytes.h"

namespace {

Json::Value Parse(const std::string& text) {
    Json::Value v;
    std::string errors;
    Json::CharReaderBuilder b;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errors)) << errors;
    return v;
}

TEST(LiveJson, SectionsAsTheEmulatorDrawsThem) {
    Section flash;
    flash.text = "A B";  // a gap inside the row: two runs
    flash.showCode = 6;
    flash.colour = 3;
    Section up;
    up.text = "\xD6\xD0";
    up.showCode = 94;
    up.yBegin = 16;
    up.yEnd = 31;
    tooltest::BlockGlyphs glyphs;
    const screen::DecodeResult d = screen::DecodeFrame(V6Frame({flash, up}, 64, 32));
    ASSERT_TRUE(d.ok) << d.error;

    const auto now = std::chrono::steady_clock::now();
    ledsim::ScreenView v;
    v.label = "127.0.17.20:10000";
    v.behaviour = "answers each frame with 18 bytes";
    v.frame = 7;
    v.picture = std::make_shared<ledsim::ScreenPicture>(ledsim::RenderScreen(d.frame, {64, 32}, glyphs));
    v.shownAt = now - std::chrono::milliseconds(1500);
    v.reports.push_front(ledsim::FrameReport{7, false, "frame 7: V6\n  section 1: \xE4\xB8\xAD"});
    ledsim::ScreenView waiting;
    waiting.label = "127.0.17.21:10000";

    const Json::Value root = Parse(ledsim::LiveStateJson({v, waiting}, now));
    const ledsim::BoardStyle style;
    EXPECT_EQ(root["style"]["pitch"].asInt(), style.pitch);
    EXPECT_EQ(root["style"]["margin"].asInt(), style.margin);
    EXPECT_DOUBLE_EQ(root["style"]["radius"].asDouble(), style.dotRadius);
    EXPECT_EQ(root["style"]["unlit"][1].asInt(), style.unlit.g);

    const Json::Value& s = root["screens"][0];
    EXPECT_EQ(s["label"].asString(), "127.0.17.20:10000");
    EXPECT_EQ(s["frame"].asInt(), 7);
    EXPECT_EQ(s["width"].asInt(), 64);
    EXPECT_EQ(s["height"].asInt(), 32);
    EXPECT_GE(s["ageMs"].asInt(), 1500);
    EXPECT_LT(s["ageMs"].asInt(), 1600);
    EXPECT_EQ(s["reports"][0]["text"].asString(), v.reports[0].text);
    EXPECT_FALSE(s["reports"][0]["malformed"].asBool());

    ASSERT_EQ(s["sections"].size(), 2u);
    for (Json::ArrayIndex i = 0; i < 2; ++i) {
        const ledsim::SectionLayer& layer = v.picture->layers[i];
        const Json::Value& sec = s["sections"][i];
        EXPECT_EQ(sec["area"][0].asInt(), layer.left);
        EXPECT_EQ(sec["area"][3].asInt(), layer.bottom);
        EXPECT_EQ(sec["colour"][2].asInt(), ledsim::LedColour(layer.colour).b);
        // The runs light exactly the layer's LEDs.
        std::vector<uint8_t> lit(layer.lit.size(), 0);
        const Json::Value& runs = sec["runs"];
        ASSERT_EQ(runs.size() % 3, 0u);
        for (Json::ArrayIndex r = 0; r < runs.size(); r += 3) {
            for (int x = runs[r + 1].asInt(); x < runs[r + 1].asInt() + runs[r + 2].asInt(); ++x) {
                lit[static_cast<size_t>(runs[r].asInt() - layer.top) * static_cast<size_t>(layer.Width()) +
                    static_cast<size_t>(x - layer.left)] = 1;
            }
        }
        EXPECT_EQ(lit, layer.lit) << "section " << i;
        // The keyframes are the model's.
        EXPECT_EQ(sec["cycleMs"].asInt64(), layer.motion.cycleMs);
        ASSERT_EQ(sec["keys"].size(), layer.motion.keys.size());
        for (Json::ArrayIndex k = 0; k < sec["keys"].size(); ++k) {
            const ledsim::Keyframe& want = layer.motion.keys[k];
            const Json::Value& got = sec["keys"][k];
            EXPECT_EQ(got[0].asInt64(), want.atMs);
            EXPECT_EQ(got[1].asInt(), want.state.dx);
            EXPECT_EQ(got[2].asInt(), want.state.dy);
            EXPECT_EQ(got[3].asInt() != 0, want.state.visible);
        }
    }
    EXPECT_EQ(s["sections"][0]["runs"].size(), 16u * 2 * 3) << "A and B: one run each on each of the 16 rows";

    const Json::Value& w = root["screens"][1];
    EXPECT_EQ(w["frame"].asInt(), 0);
    EXPECT_EQ(w["width"].asInt(), 0);
    EXPECT_EQ(w["sections"].size(), 0u);
}

}  // namespace

// The dissector at its limits: a text of exactly the 461 bytes a section
// carries, a section of no text (its 26-byte header alone) followed by
// another, and a check word of 1, each read as the emulator's decoder reads
// it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "crafted_frames.h"
#include "frame_agreement.h"
#include "frame_decoder.h"
#include "standin_screen.h"
#include "wireshark_fixture.h"

namespace {

using wiretest::Message;
using wiretest::TextSection;

// The note decides which way a row is tested: with nullptr the dissector must stay silent and the
// decoder must accept the bytes; with a name that note must be present and the decoder must refuse
// them.
struct LimitCase {
    const char* name;
    std::function<Bytes()> bytes;
    std::vector<std::string> texts;  // the sections' texts as shown
    const char* note;                // the name of a note that must be given, or nullptr for none at all
    const char* message;             // what it found (its ledscreen.note), or nullptr for any
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// Overwrites the two bytes before the 2-byte tail, low byte first. frameBytes is the length
// without padding, at least 4 and within the buffer: the 536-byte V5 transfer is passed with 77,
// so the word lands at 73 and 74. Its full size would put the word into the padding instead.
Bytes WithCheckWord(Bytes frame, size_t frameBytes, uint16_t check) {
    frame[frameBytes - 4] = static_cast<uint8_t>(check & 0xFF);
    frame[frameBytes - 3] = static_cast<uint8_t>(check >> 8);
    return frame;
}

// With its 26-byte header this text makes a section of 487 bytes, all that a program record holds
// behind its own header. Both strings must stay above the table, which copies kFull while it is
// being initialised.
const std::string kFull(461, 'T');
const std::string kOver(462, 'T');

// clang-format off
const LimitCase kLimitCases[] = {
    {"TextAtCapacityV5", [] { return V5Transfer({TextSection(kFull)}); }, {kFull}, nullptr, nullptr},
    {"TextOverCapacityV5", [] { return V5Transfer({TextSection(kOver)}); }, {}, "ledscreen.expert.text_too_long",
     "Section 1: text length 462 is over the 461-byte capacity"},
    {"EmptySectionThenTextV6", [] { return V6Frame({TextSection(""), TextSection("CD")}, 64, 16); }, {"", "CD"},
     nullptr, nullptr},
    {"EmptySectionThenTextV5", [] { return V5Transfer({TextSection(""), TextSection("CD")}); }, {"", "CD"},
     nullptr, nullptr},
    {"TwoEmptySectionsThenTextV6",
     [] { return V6Frame({TextSection(""), TextSection(""), TextSection("EF")}, 64, 16); }, {"", "", "EF"},
     nullptr, nullptr},
    {"CheckWordOneV6", [] { return WithCheckWord(WorkedV6Frame(), WorkedV6Frame().size(), 1); }, {"AB"},
     "ledscreen.expert.check_not_zero", "Check word is 0x0001, not 0"},
    {"CheckWordOneV5", [] { return WithCheckWord(WorkedV5Transfer(), WorkedV5Frame().size(), 1); }, {"AB"},
     "ledscreen.expert.check_not_zero", "Check word is 0x0001, not 0"},
};
// clang-format on

class DissectorLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DissectorLimits, ReadAsTheDecoderReadsThem) {
    const LimitCase& c = GetParam();
    const Bytes frame = c.bytes();
    const wiretest::TsharkRun run = wiretest::CaptureAndDissect({{true, frame}, {false, screen::DefaultReply()}});
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<Message> frames = wiretest::OfKind(run, Message::Kind::Frame);
    ASSERT_EQ(frames.size(), 1u);
    const Message& m = frames[0];
    const screen::DecodeResult decoded = screen::DecodeFrame(frame);
    if (c.note == nullptr) {
        EXPECT_TRUE(m.experts.empty()) << wiretest::Describe(m.experts);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        wiretest::ExpectSameFrame(m, decoded, c.name);
    } else {
        bool found = false;
        for (const wiretest::ExpertNote& n : m.experts) {
            // The message must match in full here, so a row has to spell out the whole text.
            if (n.name == c.note && (c.message == nullptr || n.detail == c.message)) found = true;
        }
        EXPECT_TRUE(found) << c.note << " not among: " << wiretest::Describe(m.experts);
        EXPECT_FALSE(decoded.ok) << "the decoder accepts what the dissector notes";
    }
    // An empty list means the sections are not checked, not that there must be none; the over-long
    // text row relies on this.
    if (c.texts.empty()) return;
    ASSERT_EQ(m.sections.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) {
        // An empty section must still show a text field with an empty value; a missing field fails
        // the test.
        const auto text = m.sections[i].find("ledscreen.section.text");
        ASSERT_NE(text, m.sections[i].end()) << "section " << i + 1;
        EXPECT_EQ(text->second, c.texts[i]) << "section " << i + 1;
        // Compares the length on the wire with the size of the expected UTF-8 text. That holds for
        // the ASCII texts of this table; a Chinese character takes 2 bytes in GB2312 but 3 in
        // UTF-8.
        EXPECT_EQ(m.sections[i].at("ledscreen.section.text_length"), std::to_string(c.texts[i].size()))
            << "section " << i + 1;
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Crafted, DissectorLimits, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

}  // namespace

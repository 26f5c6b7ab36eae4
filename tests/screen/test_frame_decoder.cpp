// The stand-in screen's decoder: what it reads from good frames and the
// reason it gives for each kind of malformed one.
#include <gtest/gtest.h>

#include <functional>

#include "frame_decoder.h"
#include "wire_bytes.h"

using screen::DecodeFrame;
using screen::DecodeResult;
using screen::Generation;

namespace {

// Feeds byte frames to DecodeFrame and checks both outcomes: the fields read from a sound V6 and a
// sound V5 frame, and the exact error text for a damaged one. The damaged frames come from a
// table, chiefly by altering bytes of a worked frame or by wrapping a bad record in sound framing,
// and MalformedFrame runs each entry as a separate test. The last test gives the header functions
// just the header, which is enough to tell the generation and the full frame size.
TEST(FrameDecoder, ReadsTheV6ExampleFieldByField) {
    DecodeResult r = DecodeFrame(WorkedV6Frame());
    ASSERT_TRUE(r.ok) << r.error;
    const screen::FrameInfo& f = r.frame;
    EXPECT_EQ(f.generation, Generation::V6);
    EXPECT_EQ(f.frameLength, 83u);
    // The 83 content bytes plus 20 header bytes, 2 check bytes and 2 tail bytes make 107.
    EXPECT_EQ(f.frameBytes, 107u);
    EXPECT_EQ(f.paddingBytes, 0u);
    ASSERT_TRUE(f.hasParameters);
    EXPECT_EQ(f.parameters.width, 64);
    EXPECT_EQ(f.parameters.height, 16);
    EXPECT_EQ(f.parameters.colourMode, 1);
    // The V6 program length counts its whole 25-byte header and the one 28-byte section: 25 + 28 =
    // 53.
    EXPECT_EQ(f.program.dataLength, 53u);
    EXPECT_EQ(f.program.announcedSections, 1);
    ASSERT_EQ(f.program.sections.size(), 1u);
    const screen::SectionInfo& s = f.program.sections[0];
    EXPECT_EQ(s.leadByte, 1);
    EXPECT_EQ(s.xEnd, 63);
    EXPECT_EQ(s.yEnd, 15);
    EXPECT_EQ(s.colour, 1);
    EXPECT_EQ(s.showCode, 1);
    EXPECT_EQ(s.speed, 10);
    EXPECT_EQ(s.waitTime, 3);
    EXPECT_EQ(s.outMode, 0);
    EXPECT_EQ(s.fontSize, 16);
    EXPECT_EQ(s.text, "AB");
    EXPECT_FALSE(s.cut);
}

TEST(FrameDecoder, ReadsTheV5ExampleWithItsPadding) {
    Bytes sec2 = V5SectionBytes({"xyz"}, 2);
    Bytes data = Cat({V5SectionBytes({"AB"}, 1), sec2});
    // The V5 program length leaves one of the 25 header bytes out, hence 24 here. The sections
    // take 28 + 29 = 57 bytes, so the length is 81, and the result is padded to 536 bytes.
    DecodeResult r = DecodeFrame(V5FrameAround(V5Program(static_cast<uint32_t>(24 + data.size()), 2, data), 536));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frame.generation, Generation::V5);
    EXPECT_FALSE(r.frame.hasParameters);
    // Here the full 25-byte program header counts: 24 + 25 + 57 = 106 frame bytes, which leaves
    // 430 bytes of padding.
    EXPECT_EQ(r.frame.frameBytes, 24u + 25u + data.size());
    EXPECT_EQ(r.frame.paddingBytes, 536u - r.frame.frameBytes);
    ASSERT_EQ(r.frame.program.sections.size(), 2u);
    const screen::SectionInfo& s = r.frame.program.sections[1];
    EXPECT_EQ(s.leadByte, 2);
    // The offset is relative to the start of the section data, not of the frame: the first section
    // is 26 + 2 = 28 bytes long.
    EXPECT_EQ(s.offset, 28u);
    EXPECT_EQ(s.outMode, 255);
    EXPECT_EQ(s.speed, 50);
    EXPECT_EQ(s.waitTime, 1);
    EXPECT_EQ(s.text, "xyz");
}

// One damaged frame and the complaint it must produce. The whole reason string is compared, so
// rewording a decoder message or changing the order of its checks can fail an entry here.
struct Malformed {
    const char* name;
    // A function rather than the bytes themselves, so the frame is built when its own test runs.
    std::function<Bytes()> make;
    const char* reason;
};

// Works on its own copy, so calls can be chained to alter several bytes. An offset past the end
// throws through at() instead of writing outside the frame.
Bytes Edit(Bytes b, size_t at, uint8_t value) {
    b.at(at) = value;
    return b;
}

// V6 example offsets: set-parameter record at 20, program record at 50,
// section at 75, check at 103, tail at 105. V5: program at 20, section at 45.
std::vector<Malformed> Cases() {
    return {
        {"TooShortForHeader", [] { return Bytes(10, 0); }, "frame of 10 bytes is shorter than the 20-byte header"},
        {"Head", [] { return Edit(WorkedV6Frame(), 1, 0xAB); }, "head is 0x0000AB55, expected 0x0000AA55"},
        {"ReceiverAddress", [] { return Edit(WorkedV6Frame(), 4, 2); },
         "receiver address 2 is neither 0 (V5) nor 1 (V6)"},
        {"V6SourceFlag", [] { return Edit(WorkedV6Frame(), 5, 0); }, "source flag byte 5 is 0, expected 1"},
        {"V5SourceAddress", [] { return Edit(WorkedV5Transfer(), 5, 1); }, "source address byte 5 is 1, expected 0"},
        {"Command", [] { return Edit(WorkedV6Frame(), 7, 0xDB); }, "command 0xDB00, expected 0xDA00"},
        {"V5FrameCount", [] { return Edit(WorkedV5Transfer(), 14, 2); }, "frame 1 of 2, expected frame 1 of 1"},
        {"V6FrameNumber", [] { return Edit(WorkedV6Frame(), 10, 1); }, "frame number 1, expected 0"},
        {"LengthFieldsDiffer", [] { return Edit(WorkedV6Frame(), 18, 0x54); },
         "length fields differ: total length 83, frame length 84"},
        {"LengthOver512",
         [] {
             // Both length fields get the same value, low byte first: 0x0201 = 513, one over the
             // limit. Changing one alone would be reported as differing length fields instead.
             Bytes b = WorkedV5Transfer();
             b[11] = b[17] = 0x02;
             b[10] = b[16] = 0x01;
             return b;
         },
         "frame length 513 exceeds the 512-byte content"},
        {"FrameCutShort",
         [] {
             // Cuts off the last 7 of 107 bytes: the end of the section, the check and the tail.
             // The header still announces 83 content bytes, so the shortfall is what gets
             // reported.
             Bytes b = WorkedV6Frame();
             b.resize(100);
             return b;
         },
         "frame length 83 needs 107 bytes, only 100 received"},
        {"Check", [] { return Edit(WorkedV6Frame(), 103, 1); }, "check field is 0x0001, expected 0"},
        {"Tail", [] { return Edit(WorkedV6Frame(), 106, 0x0B); }, "tail is 0x0B0D, expected 0x0A0D (bytes 0D 0A)"},
        {"PaddingNotZero", [] { return Edit(WorkedV5Transfer(), 300, 7); },
         "byte 0x07 at offset 300 behind the 77-byte frame is not zero padding"},
        {"ParametersTooShort", [] { return V6FrameAround(Bytes(20, 0)); },
         "set-parameter record of 20 bytes is shorter than its 30-byte header"},
        {"ParametersControlModel", [] { return Edit(WorkedV6Frame(), 20, 1); },
         "set-parameter control model is not zero"},
        {"ParametersReserved", [] { return Edit(WorkedV6Frame(), 45, 1); },
         "set-parameter reserved words are not zero"},
        {"ParametersProgramCount", [] { return Edit(WorkedV6Frame(), 41, 2); },
         "set-parameter program count 2, expected 1"},
        {"ProgramTooShort", [] { return V5FrameAround(Bytes(10, 0)); },
         "program record of 10 bytes is shorter than its 25-byte header"},
        {"V5ProgramCount", [] { return Edit(WorkedV5Transfer(), 20, 2); }, "program count 2, expected 1"},
        {"V6ProgramNumber", [] { return Edit(WorkedV6Frame(), 50, 1); }, "program number 1, expected 0"},
        {"ProgramLengthBelowHeader", [] { return V5FrameAround(V5Program(10, 0, {})); },
         "program length 10 is below its 24 header bytes"},
        {"ProgramLengthDisagrees", [] { return Edit(WorkedV6Frame(), 51, 54); },
         "program record is 53 bytes, its length 54 asks for 54"},
        {"BytesBehindProgram", [] { return V6FrameAround(V6Parameters(64, 16, V6Program(25, 0, Bytes(3, 0)))); },
         "3 bytes follow the 25-byte program record"},
        {"V5SectionNumber", [] { return Edit(WorkedV5Transfer(), 45, 2); }, "section 1: number 2, expected 1"},
        {"SectionType", [] { return Edit(WorkedV6Frame(), 80, 0x0F); }, "section 1: type 0x0F, expected 0x0E (text)"},
        {"SectionLength", [] { return Edit(WorkedV6Frame(), 76, 29); },
         "section 1: length 29 is not 26 + text length 2"},
        {"TextOver461",
         [] {
             // Bytes 97 and 98 are the low half of the text length: 0x01CE = 462. The section
             // length still says 28, which no longer matches either, so this entry also pins that
             // the text limit is checked before the two lengths are compared.
             Bytes b = Edit(WorkedV6Frame(), 97, 0xCE);
             return Edit(b, 98, 0x01);
         },
         "section 1: text length 462 exceeds 461"},
        {"SectionRunsPastData",
         [] {
             // Length 29 and text length 3 agree with each other (26 + 3), so the section gets
             // past the consistency check and fails on the 28 bytes that are really there. With
             // the length alone changed, as in the entry for SectionLength, the mismatch is
             // reported first.
             Bytes b = Edit(WorkedV6Frame(), 76, 29);
             return Edit(b, 97, 3);
         },
         "section 1: length 29 runs past the section data (28 bytes left)"},
        {"HeaderRunsPastData",
         [] {
             // Two sections are announced, but after the first one's 28 bytes only 10 remain, too
             // few for another 26-byte header.
             Bytes data = Cat({V6SectionBytes({"AB"}), Bytes(10, 0)});
             return V6FrameAround(V6Parameters(64, 16, V6Program(static_cast<uint32_t>(25 + data.size()), 2, data)));
         },
         "section 2: only 10 bytes left for its 26-byte header"},
        {"NonZeroBehindSections",
         [] {
             // 470 section bytes announced (length 494), so all 487 are carried.
             Bytes data = V5SectionBytes({std::string(444, 'q')}, 1);
             // Fills the section area to its capacity of 512 - 25 = 487 bytes, leaving 17 zero
             // bytes after the 470-byte section.
             data.resize(487, 0);
             // One stray byte inside that zero filling. The decoder must look past the last
             // section to notice it.
             data[480] = 9;
             return V5FrameAround(V5Program(494, 1, data));
         },
         "section data byte 480 is 0x09 behind the 470 section bytes, expected 0"},
    };
}

// GoogleTest finds this by name lookup and prints the entry's name in failure messages. Without it
// the struct would be shown as a dump of raw bytes.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class MalformedFrame : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedFrame, IsRejectedWithItsReason) {
    // The frame is made here, from the entry's function, so each test decodes a fresh one.
    DecodeResult r = DecodeFrame(GetParam().make());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().reason);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Screen, MalformedFrame, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Malformed>& info) { return info.param.name; });
// clang-format on

TEST(FrameDecoder, TellsTheGenerationAndFrameSizeFromTheHeader) {
    Bytes v5 = WorkedV5Transfer(), v6 = WorkedV6Frame();
    EXPECT_EQ(screen::DetectGeneration(v5.data(), 20), Generation::V5);
    EXPECT_EQ(screen::DetectGeneration(v6.data(), 20), Generation::V6);
    // One byte short of the 20-byte header, so no generation is reported even though the bytes
    // present are a valid V6 start.
    EXPECT_EQ(screen::DetectGeneration(v6.data(), 19), Generation::Unknown);
    // 77 is the V5 frame without its padding, although the transfer itself is 536 bytes long.
    EXPECT_EQ(screen::FrameBytesFromHeader(v5.data(), 20), 77u);
    EXPECT_EQ(screen::FrameBytesFromHeader(v6.data(), 20), 107u);
    // A wrong receiver address still leaves the length layout to go by.
    Bytes odd = Edit(v6, 4, 9);
    // Byte 4 is the receiver address, and 9 belongs to neither generation. DecodeFrame rejects
    // such a frame, but its generation and thus its size can still be told, which allows it to be
    // read in full first.
    EXPECT_EQ(screen::DetectGeneration(odd.data(), 20), Generation::V6);
    odd = Edit(v5, 4, 9);
    EXPECT_EQ(screen::DetectGeneration(odd.data(), 20), Generation::V5);
}

}  // namespace

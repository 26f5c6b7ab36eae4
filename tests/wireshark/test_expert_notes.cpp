// What is wrong with a frame, as the dissector's expert notes say it: a table
// of malformed transfers (lengths that disagree, a bad tail, a section past
// the record's end, V5 padding that is not zero, no frame head, ...), each
// row naming the note and its message, and of sound frames a sender cut at
// a capacity, which get a note and nothing worse. Each row is also read by
// the emulator's decoder: it must refuse exactly the transfers in which the
// dissector finds an error or a warning.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "crafted_frames.h"
#include "frame_agreement.h"
#include "connection_judge.h"
#include "frame_decoder.h"
#include "wireshark_fixture.h"

namespace {

using wiretest::kSeverityError;
using wiretest::kSeverityNote;
using wiretest::kSeverityWarn;

// A row names one note that must appear, with its exact severity. Other notes may appear beside
// it, but one of warning level or above still counts when the test compares the dissector with the
// decoder.
struct NoteCase {
    const char* name;
    std::function<Bytes()> transfer;
    const char* expert;   // ledscreen.expert.<this>
    const char* message;  // contained in what the note found (its ledscreen.note)
    long severity;
};

// Gives GoogleTest the row's name to print in place of the raw bytes of the struct.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

// A worked frame with bytes changed: {offset, value}...
Bytes V6With(std::initializer_list<std::pair<size_t, uint8_t>> changes) {
    // Changes overwrite bytes and insert none, so the frame keeps its 107 bytes and the offsets
    // listed below stay valid. For example {14, 0x54} raises the low byte of the total length from
    // 83 to 84 while the frame length at 18 still says 83. Offsets must lie inside the frame, as
    // the subscript is not checked.
    Bytes b = WorkedV6Frame();
    for (const auto& c : changes) b[c.first] = c.second;
    return b;
}

Bytes V5With(std::initializer_list<std::pair<size_t, uint8_t>> changes) {
    // Starts from the padded transfer, not the bare 77-byte frame, so that a change can also reach
    // the padding, as {300, 0x01} does.
    Bytes b = WorkedV5Transfer();
    for (const auto& c : changes) b[c.first] = c.second;
    return b;
}

// Worked V6 frame: set-parameter record at 20, program record at 50 (length
// at 51, sections announced at 55), section at 75 (length at 76, type at 80,
// text length at 97, text at 101), check at 103, tail at 105.
// Worked V5 transfer: program record at 20 (length at 22), section at 45
// (line number at 45, length at 46, text length at 67), tail at 75, padding
// from 77 to 536.

Bytes FrameLengthOver512() {
    // The 512 zeros fill the content to its capacity, so only the length fields claim more than a
    // frame can hold.
    Bytes b = V6FrameAround(Zeros(512));
    // Both length fields get the same 600 (0x0258, low byte first). If only one changed, the two
    // would disagree and the row would test length_mismatch instead.
    b[14] = 0x58, b[15] = 0x02, b[18] = 0x58, b[19] = 0x02;  // 600
    return b;
}

// The section is 26 + 2 = 28 bytes and the digits add 10, so the program length is 25 + 38 = 63
// and agrees with what is carried. The leftover is then the only fault: ten bytes are too few for
// a 26-byte section header.
Bytes LeftoverAfterSections() {
    const Bytes data =
        Cat({V6SectionBytes(wiretest::TextSection("AB")), Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}});
    return V6FrameAround(V6Parameters(64, 16, V6Program(25 + static_cast<uint32_t>(data.size()), 1, data)));
}

// The record carries its whole 28-byte section, but its length field says 10, less than the 25
// bytes of its own header. Taking the header off gives a negative size for the section data, which
// a reader must catch before using it.
Bytes ProgramLengthBelowHeader() {
    const Bytes data = V6SectionBytes(wiretest::TextSection("AB"));
    return V6FrameAround(V6Parameters(64, 16, V6Program(10, 1, data)));
}

// A text of 470 bytes makes a section of 496, more than the 487 bytes a program record has for
// sections, so the frame cannot carry it whole. The row expects the note to quote the announced
// 470, not the number of bytes that arrived.
Bytes TextOverCapacity() {
    return wiretest::V6CutByTheFrame(V6SectionBytes(wiretest::TextSection(std::string(470, 'T'))), 1);
}

// Adds no terminating zero, so the counts in the messages are those of the characters: the GET
// request is 18 bytes and "XYZ" is 3.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class ExpertNotes : public ::testing::TestWithParam<NoteCase> {};

// Sends the transfer alone, with no reply from the screen, then checks two things: that the row's
// note is there with its text and severity, and that the decoder's verdict matches the worst note
// the dissector gave.
TEST_P(ExpertNotes, NamedByTheDissectorAndJudgedAlikeByTheDecoder) {
    const NoteCase& c = GetParam();
    const Bytes transfer = c.transfer();
    const wiretest::TsharkRun run = wiretest::CaptureAndDissect({{true, transfer}});
    ASSERT_TRUE(run.ok) << run.error;
    // Without a message there are no notes either, and the checks below would blame a missing note
    // instead of the real cause.
    ASSERT_FALSE(run.messages.empty()) << "the dissector took nothing of the transfer";

    std::vector<wiretest::ExpertNote> notes;
    // Notes are pooled from every message of the run, since a row does not say which one carries
    // its note.
    for (const wiretest::Message& m : run.messages) notes.insert(notes.end(), m.experts.begin(), m.experts.end());
    const std::string wanted = std::string("ledscreen.expert.") + c.expert;
    bool found = false;
    for (const wiretest::ExpertNote& n : notes) {
        // Each note of the wanted name is checked, not just the first, so a second one with
        // another text or severity fails the row. The message need only be contained in the note's
        // text.
        if (n.name != wanted) continue;
        found = true;
        EXPECT_NE(n.detail.find(c.message), std::string::npos) << n.detail;
        EXPECT_EQ(n.severity, c.severity) << n.detail;
    }
    EXPECT_TRUE(found) << "no " << wanted << "; the notes are:\n" << wiretest::Describe(notes);

    bool faulted = false;
    // Relies on Wireshark's severities growing from note through warning to error. Every note
    // counts here, not only the one the row names.
    for (const wiretest::ExpertNote& n : notes) faulted = faulted || n.severity >= kSeverityWarn;
    // Judged as a screen reads the connection: the frame, its padding, the bytes after ignored.
    const screen::DecodeResult decoded = screen::JudgeConnection(transfer).decoded;
    // Holds in both directions. Three sections announced with one carried is only a note, so the
    // decoder must accept that frame; a wrong line number is a warning, so it must refuse that
    // one.
    EXPECT_EQ(faulted, !decoded.ok) << "the dissector's notes:\n"
                                    << wiretest::Describe(notes) << "the decoder: "
                                    << (decoded.ok ? std::string("accepted") : "refused: " + decoded.error);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Malformed, ExpertNotes,
    ::testing::Values(
        NoteCase{"FrameLengthsDisagreeV6", [] { return V6With({{14, 0x54}}); },
                 "length_mismatch", "Total length 84 and frame length 83 disagree", kSeverityError},
        NoteCase{"FrameLengthsDisagreeV5", [] { return V5With({{10, 0x36}}); },
                 "length_mismatch", "Total length 54 and frame length 53 disagree", kSeverityError},
        NoteCase{"ProgramLengthDisagreesWithTheFrameV6", [] { return V6With({{51, 0x36}}); },
                 "program_length", "Program data length 54 gives a 54-byte program record; the frame carries 53",
                 kSeverityError},
        NoteCase{"ProgramLengthDisagreesWithTheFrameV5", [] { return V5With({{22, 0x30}}); },
                 "program_length", "Program data length 48 gives a 49-byte program record; the frame carries 53",
                 kSeverityError},
        NoteCase{"ProgramLengthBelowItsHeader", ProgramLengthBelowHeader,
                 "program_length", "Program data length 10: the section data must be 0 to 487 bytes", kSeverityError},
        NoteCase{"SectionLengthDisagreesWithTextLengthV6", [] { return V6With({{76, 0x1D}}); },
                 "section_length", "Section 1: length 29, but 26 + text length 2 = 28", kSeverityError},
        NoteCase{"TextLengthDisagreesWithSectionLengthV5", [] { return V5With({{67, 0x03}}); },
                 "section_length", "Section 1: length 28, but 26 + text length 3 = 29", kSeverityError},
        NoteCase{"BadTailV6", [] { return V6With({{106, 0x0E}}); },
                 "bad_tail", "The frame ends with 0D 0E, not 0D 0A", kSeverityError},
        NoteCase{"BadTailV5", [] { return V5With({{76, 0x00}}); },
                 "bad_tail", "The frame ends with 0D 00, not 0D 0A", kSeverityError},
        NoteCase{"SectionPastTheEndV6", [] { return V6With({{76, 0x1E}, {97, 0x04}}); },
                 "section_past_end", "Section 1 runs past the end of the program record: 30 bytes, 28 left",
                 kSeverityError},
        NoteCase{"SectionPastTheEndV5", [] { return V5With({{46, 0x1E}, {67, 0x04}}); },
                 "section_past_end", "Section 1 runs past the end of the program record: 30 bytes, 28 left",
                 kSeverityError},
        NoteCase{"V5PaddingNotZero", [] { return V5With({{300, 0x01}}); },
                 "padding_not_zero", "1 of the 459 padding bytes is not zero", kSeverityError},
        NoteCase{"NoFrameHead", [] { return Text("GET / HTTP/1.0\r\n\r\n"); },
                 "unknown_header", "18 bytes begin with 47, not the frame head 55 AA 00 00", kSeverityError},
        NoteCase{"BytesAfterAV6Frame", [] { return Cat({WorkedV6Frame(), Text("XYZ")}); },
                 "bytes_after_frame", "3 bytes after the frame and its padding, ignored", kSeverityNote},
        NoteCase{"NeitherGeneration", [] { return V6With({{4, 9}, {14, 0x54}}); },
                 "unknown_generation", "Receiver address 9, and neither pair of length fields agrees",
                 kSeverityError},
        NoteCase{"FrameLengthOver512", FrameLengthOver512,
                 "frame_too_long", "Frame length 600 is over the 512-byte content capacity", kSeverityError},
        NoteCase{"TextLengthOverCapacity", TextOverCapacity,
                 "text_too_long", "Section 1: text length 470 is over the 461-byte capacity", kSeverityError},
        NoteCase{"BytesAfterTheLastSection", LeftoverAfterSections,
                 "section_leftover", "10 bytes after the last section make no section", kSeverityError},
        NoteCase{"NonZeroBehindTheSectionsV5", [] { return wiretest::V5NineteenLines(0x07); },
                 "section_leftover", "1 of the 1 bytes behind the section data are not zero", kSeverityError},
        NoteCase{"SetParameterRecordTooShort", [] { return V6FrameAround(Zeros(20)); },
                 "record_short", "Set-parameter record of 20 bytes, shorter than its 30-byte header", kSeverityError},
        NoteCase{"ProgramRecordTooShortV5", [] { return V5FrameAround(Bytes(10, 1), 536); },
                 "record_short", "Program record of 10 bytes, shorter than its 25-byte header", kSeverityError},
        NoteCase{"ReceiverAddressOfNeither", [] { return V6With({{4, 5}}); },
                 "unexpected_value", "Receiver address of a V6 frame is 5, expected 1", kSeverityWarn},
        NoteCase{"CommandNotTheDisplayCommand", [] { return V6With({{7, 0xDB}}); },
                 "unexpected_value", "Command is 0xDB00, expected 0xDA00", kSeverityWarn},
        NoteCase{"LineNumberOutOfOrderV5", [] { return V5With({{45, 2}}); },
                 "unexpected_value", "Section 1: line number is 2, expected 1", kSeverityWarn},
        NoteCase{"SectionTypeNotText", [] { return V6With({{80, 0x0F}}); },
                 "unexpected_value", "Section 1: type is 0x0F, expected 0x0E", kSeverityWarn},
        NoteCase{"CheckWordNotZero", [] { return V6With({{103, 0x34}, {104, 0x12}}); },
                 "check_not_zero", "Check word is 0x1234, not 0", kSeverityWarn}),
    [](const ::testing::TestParamInfo<NoteCase>& i) { return std::string(i.param.name); });

// These rows expect a plain note, and their numbers follow from the capacities. A V6 frame has 512
// - 30 = 482 bytes for the program record, 457 of them for sections. In HeaderCutByTheFrameV6 the
// first section takes 26 + 414 = 440, which leaves 17 bytes of the second header. In V5 the room
// is 487 bytes: eighteen one-letter lines of 27 bytes take 486, and the nineteenth is dropped
// though still announced.
INSTANTIATE_TEST_SUITE_P(
    Sound, ExpertNotes,
    ::testing::Values(
        NoteCase{"SectionCutAtCapacityV5", wiretest::V5SectionCutAtCapacity,
                 "section_cut", "Section 2 cut at the program record's capacity: 5 of 15 text bytes carried",
                 kSeverityNote},
        NoteCase{"ProgramCutByTheFrameV6", wiretest::V6SectionCutByTheFrame,
                 "program_cut", "Program record of 512 bytes cut at the frame's capacity: 482 carried", kSeverityNote},
        NoteCase{"HeaderCutByTheFrameV6", wiretest::V6HeaderCutByTheFrame,
                 "section_cut", "Section 2 cut at the program record's capacity inside its header (17 bytes)",
                 kSeverityNote},
        NoteCase{"LinesDroppedByTheRoomCheckV5", [] { return wiretest::V5NineteenLines(); },
                 "section_count", "19 sections announced, 18 carried", kSeverityNote},
        NoteCase{"MoreSectionsAnnouncedThanCarriedV6", [] { return V6With({{55, 3}}); },
                 "section_count", "3 sections announced, 1 carried", kSeverityNote},
        NoteCase{"ZeroBytesAfterAV6Frame", [] { return Cat({WorkedV6Frame(), Zeros(5)}); },
                 "bytes_after_frame", "5 zero bytes after the frame and its padding", kSeverityNote}),
    [](const ::testing::TestParamInfo<NoteCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace

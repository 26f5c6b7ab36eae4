/*
 * Compares the dissector's reading of a frame with the map that ViewOfDecoded makes from the
 * decoder's result. A refused frame, a message of another kind or a differing section count ends
 * the comparison at once, while differing fields are all reported in one run.
 */
#include "frame_agreement.h"

#include <gtest/gtest.h>

#include "decoder_view.h"

namespace wiretest {

std::string Describe(const std::vector<ExpertNote>& notes) {
    std::string out;
    for (const ExpertNote& n : notes) out += "  " + n.name + ": " + n.detail + "\n";
    return out.empty() ? "  (none)\n" : out;
}

void ExpectSameFrame(const Message& dissected, const screen::DecodeResult& decoded, const std::string& label) {
    ASSERT_TRUE(decoded.ok) << label << ": the emulator's decoder refused the frame: " << decoded.error;
    ASSERT_EQ(dissected.kind, Message::Kind::Frame) << label << ": the dissector did not see a frame";
    const DecodedView view = ViewOfDecoded(decoded);
    for (const auto& field : view.fields) {
        EXPECT_EQ(dissected.Field(field.first), field.second) << label << ": " << field.first;
    }
    // This has to stop the function on a mismatch, because the loop below uses the view's index on
    // the dissector's sections.
    ASSERT_EQ(dissected.sections.size(), view.sections.size()) << label << ": sections";
    for (size_t i = 0; i < view.sections.size(); ++i) {
        const Fields& mine = dissected.sections[i];
        for (const auto& field : view.sections[i]) {
            auto it = mine.find(field.first);
            EXPECT_TRUE(it != mine.end() && it->second == field.second)
                << label << ": section " << i + 1 << " " << field.first << ": dissector "
                << (it == mine.end() ? std::string("(absent)") : "\"" + it->second + "\"") << ", decoder \""
                << field.second << "\"";
        }
        // The loop above looks up the decoder's keys alone, so a cut that just the dissector
        // reports would pass it unnoticed.
        EXPECT_EQ(mine.count("ledscreen.section.cut"), view.sections[i].count("ledscreen.section.cut"))
            << label << ": section " << i + 1 << " cut";
    }
    EXPECT_TRUE(dissected.NotesAtLeast(kSeverityWarn).empty())
        << label << ": the dissector finds fault with a frame the decoder accepts:\n"
        << Describe(dissected.NotesAtLeast(kSeverityWarn));
}

}  // namespace wiretest

/*
 * Turns a decoded frame into maps from dissector field names to text, one map for the frame with
 * its parameters and program, and one for each section. ExpectSameFrame then compares these
 * strings with the dissector's, so number base, zero padding and letter case matter as much as the
 * value. The generation decides some of the names, and optional fields are left out instead of
 * being stored as zero. The function does not look at the decoder's ok flag; the caller checks it
 * first.
 */
#include "decoder_view.h"

#include <cstdio>
#include <string>

#include "effect_model.h"
#include "frame_summary.h"
#include "gb2312_text.h"

namespace wiretest {
namespace {

// The digits argument is a minimum width after the 0x, filled with zeros, and letters come out in
// lower case: Hex(0xDA00, 8) gives "0x0000da00". A different width for the same value would fail
// the text comparison.
std::string Hex(unsigned value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "0x%0*x", digits, value);
    return text;
}

std::string Dec(unsigned long value) { return std::to_string(value); }

}  // namespace

DecodedView ViewOfDecoded(const screen::DecodeResult& decoded) {
    DecodedView view;
    const screen::FrameInfo& f = decoded.frame;
    const bool v5 = f.generation == screen::Generation::V5;
    Fields& v = view.fields;
    v["ledscreen.generation"] = screen::GenerationName(f.generation);
    v["ledscreen.head"] = Hex(f.head, 8);
    v["ledscreen.receiver"] = Dec(f.recvAddr);
    v["ledscreen.source"] = Dec(f.source);
    v["ledscreen.command"] = Hex(f.command, 4);
    v["ledscreen.total_length"] = Dec(f.totalLength);
    v["ledscreen.frame_length"] = Dec(f.frameLength);
    if (v5) {
        // The same member, word8, is shown as a decimal packet number for V5 and as a four-digit
        // hex reserved word for V6.
        v["ledscreen.packet_no"] = Dec(f.word8);
        v["ledscreen.frame_count"] = Dec(f.frameCount);
        v["ledscreen.frame_index"] = Dec(f.frameNumber);
        // Without padding the key is absent. ExpectSameFrame walks the keys of this view, so the
        // field is then not compared at all.
        if (f.paddingBytes > 0) v["ledscreen.padding_length"] = Dec(f.paddingBytes);
    } else {
        v["ledscreen.reserved"] = Hex(f.word8, 4);
        v["ledscreen.frame_no"] = Dec(f.frameNo);
    }
    v["ledscreen.check"] = Hex(f.check, 4);
    v["ledscreen.tail"] = Hex(f.tail, 4);
    v["ledscreen.frame_bytes"] = Dec(f.frameBytes);

    if (f.hasParameters) {
        v["ledscreen.param.width"] = Dec(f.parameters.width);
        v["ledscreen.param.height"] = Dec(f.parameters.height);
        v["ledscreen.param.colour_mode"] = Dec(f.parameters.colourMode);
        v["ledscreen.param.program_count"] = Dec(f.parameters.programCount);
    }

    const screen::ProgramInfo& p = f.program;
    if (v5) v["ledscreen.program.count"] = Dec(p.programCount);
    v["ledscreen.program.number"] = Dec(p.programNo);
    v["ledscreen.program.length"] = Dec(p.dataLength);
    v["ledscreen.program.sections"] = Dec(p.announcedSections);
    v["ledscreen.program.play_time"] = Dec(p.playTime);
    v["ledscreen.program.timing_play"] = Dec(p.timingPlay);
    v["ledscreen.program.section_bytes"] = Dec(p.sectionBytes);
    // The number of sections the decoder returned, kept apart from the announced number above,
    // because a frame can announce more sections than it has room to carry.
    v["ledscreen.program.carried"] = Dec(p.sections.size());

    for (size_t i = 0; i < p.sections.size(); ++i) {
        const screen::SectionInfo& s = p.sections[i];
        Fields sv;
        // Sections are numbered from 1 in the field, while the vector counts from 0.
        sv["ledscreen.section.index"] = Dec(i + 1);
        // The section's lead byte goes under a different name in each generation: the line for V5,
        // the background for V6.
        sv[v5 ? "ledscreen.section.line" : "ledscreen.section.background"] = Dec(s.leadByte);
        sv["ledscreen.section.length"] = Dec(s.sectionLength);
        sv["ledscreen.section.type"] = Dec(s.type);
        sv["ledscreen.section.x_begin"] = Dec(s.xBegin);
        sv["ledscreen.section.y_begin"] = Dec(s.yBegin);
        sv["ledscreen.section.x_end"] = Dec(s.xEnd);
        sv["ledscreen.section.y_end"] = Dec(s.yEnd);
        sv["ledscreen.section.colour"] = Dec(s.colour);
        sv["ledscreen.section.colour_name"] = ledsim::ColourName(s.colour);
        sv["ledscreen.section.font_name"] = Dec(s.fontName);
        sv["ledscreen.section.effect"] = Dec(s.showCode);
        sv["ledscreen.section.effect_name"] = ledsim::EffectName(f.generation, s.showCode);
        sv["ledscreen.section.out_mode"] = Dec(s.outMode);
        sv["ledscreen.section.speed"] = Dec(s.speed);
        sv["ledscreen.section.wait"] = Dec(s.waitTime);
        sv["ledscreen.section.font_size"] = Dec(s.fontSize);
        sv["ledscreen.section.text_length"] = Dec(s.textLength);
        sv["ledscreen.section.text"] = ledsim::Gb2312ToUtf8(s.text);
        // Present only for a cut section. ExpectSameFrame compares how often this key occurs on
        // both sides, so storing "0" for a whole section would break that check.
        if (s.cut) sv["ledscreen.section.cut"] = "1";
        view.sections.push_back(sv);
    }
    return view;
}

}  // namespace wiretest

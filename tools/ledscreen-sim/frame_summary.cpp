/*
 * Puts a decoding result into words: a head line for the frame, then a line for each section and,
 * when there is a picture, one for how its text was laid out. Each further line starts with its
 * own newline, so the text ends without one and the caller adds it. A frame that did not decode
 * gets the head line alone, with the decoder's error.
 */
#include "frame_summary.h"

#include <cstdio>
#include <sstream>

#include "Tarvel/DisplayCodes.h"
#include "gb2312_text.h"

namespace ledsim {

const char* ColourName(int code) {
    const DisplayCodes::ColourRow* c = DisplayCodes::ColourOf(code);
    return c != nullptr ? c->pszName : "unknown";
}

// Keeps a section's text on one line and unambiguous: a quote or backslash gets a backslash before
// it, and a control byte such as 0x0A becomes \x0A. Bytes from 0x80 up pass unchanged, so
// multi-byte UTF-8 characters stay whole; the loop variable is unsigned so that they do not
// compare as below 0x20.
std::string Quoted(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

const char* Plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

// Hidden bytes and missing glyphs are mentioned only when there are some, so a section shown in
// full gets just "drawn 8 bytes per row (8 pixels each), 2 rows".
void DescribeLayout(std::ostringstream& out, const SectionLayout& l) {
    out << "\n    drawn " << l.bytesPerRow << Plural(static_cast<size_t>(l.bytesPerRow), " byte", " bytes")
        << " per row (" << l.cellWidth << " pixels each), " << l.rows
        << Plural(static_cast<size_t>(l.rows), " row", " rows");
    if (l.bytesHidden > 0) {
        out << "; " << l.bytesHidden << Plural(l.bytesHidden, " byte", " bytes") << " beyond the area not shown";
    }
    if (l.missingGlyphs > 0) {
        out << "; " << l.missingGlyphs << Plural(l.missingGlyphs, " character", " characters") << " without a glyph";
    }
}

}  // namespace

std::string SummariseFrame(size_t number, const screen::DecodeResult& decoded, size_t receivedBytes,
                           const ScreenChoice& screenChoice, const ScreenPicture* picture,
                           const std::string& screenLabel) {
    std::ostringstream out;
    const std::string label = screenLabel.empty() ? std::string() : " (" + screenLabel + ")";
    const screen::FrameInfo& f = decoded.frame;
    const char* gen = screen::GenerationName(f.generation);
    // Returns before the program is read, since its fields mean nothing without a successful
    // decode. The generation is named only when the decoder got far enough to know it.
    if (!decoded.ok) {
        out << "frame " << number << label << ": malformed";
        if (f.generation != screen::Generation::Unknown) out << " " << gen;
        out << " frame, " << receivedBytes << Plural(receivedBytes, " byte", " bytes")
            << " received: " << decoded.error;
        return out.str();
    }
    const screen::ProgramInfo& p = f.program;
    out << "frame " << number << label << ": " << gen << ", " << f.frameBytes << "-byte frame";
    if (f.paddingBytes > 0) out << " + " << f.paddingBytes << " zero bytes of padding";
    out << ", screen " << screenChoice.size.width << " x " << screenChoice.size.height << " ("
        << SizeSourceName(screenChoice.source) << (screenChoice.capped ? ", drawn in part" : "") << "), "
        << p.sections.size() << Plural(p.sections.size(), " section", " sections");
    // The announced count comes from the frame, the other is what was decoded; they are shown
    // together only when they differ. The casts to int here and below make a byte-sized field
    // print as a number, not as a character.
    if (p.announcedSections != p.sections.size()) out << " (" << static_cast<int>(p.announcedSections) << " announced)";
    if (p.cut) out << ", program record cut at the frame's end";

    for (size_t i = 0; i < p.sections.size(); ++i) {
        const screen::SectionInfo& s = p.sections[i];
        // Both ends belong to the area, hence the + 1: columns 0 to 63 are 64 wide. An end before
        // its begin shows as zero or negative, for example 5 - 10 + 1 = -4, and is printed as it
        // is.
        const int w = static_cast<int>(s.xEnd) - static_cast<int>(s.xBegin) + 1;
        const int h = static_cast<int>(s.yEnd) - static_cast<int>(s.yBegin) + 1;
        out << "\n  section " << (i + 1) << ": area (" << s.xBegin << "," << s.yBegin << ")-(" << s.xEnd << ","
            << s.yEnd << ") " << w << " x " << h << ", colour " << static_cast<int>(s.colour) << " "
            << ColourName(s.colour) << ", effect " << static_cast<int>(s.showCode) << " "
            << EffectName(f.generation, s.showCode) << " (speed " << static_cast<int>(s.speed) << ", wait "
            << static_cast<int>(s.waitTime) << "), font " << static_cast<int>(s.fontSize) << ", " << s.text.size()
            << Plural(s.text.size(), " text byte", " text bytes");
        // A cut text holds fewer bytes than its section announced, so both numbers are given.
        if (s.cut) out << " of " << s.textLength << " announced (cut)";
        out << ": " << Quoted(Gb2312ToUtf8(s.text));
        // The layouts are matched to the sections by position; without a picture, or past its last
        // section, the line is left out.
        if (picture != nullptr && i < picture->sections.size()) DescribeLayout(out, picture->sections[i]);
    }
    return out.str();
}

}  // namespace ledsim

// Glyphs from font files through FreeType.
//
// GNU Unifont draws every GB2312 character on a 16-pixel grid, so it serves
// 16-pixel text (and its multiples) LED for LED. Other sizes come from a CJK
// outline font (WenQuanYi Micro Hei), whose grey coverage is cut at one half
// to light an LED or not. A character missing from the preferred font is
// looked up in the others.
#ifndef LEDSCREEN_SIM_FONT_GLYPHS_H
#define LEDSCREEN_SIM_FONT_GLYPHS_H

#include <memory>
#include <string>
#include <vector>

#include "glyph_source.h"

namespace ledsim {

struct FontFiles {
    std::string chosen;       // a font the user named; preferred at every size
    std::string pixelFont;    // a font drawn on a 16-pixel grid (Unifont)
    std::string outlineFont;  // a scalable CJK font for other sizes
};

// The Debian locations of GNU Unifont (fonts-unifont) and WenQuanYi Micro Hei
// (fonts-wqy-microhei); a font not installed is left empty.
FontFiles FindInstalledFonts();

class FontGlyphs : public GlyphSource {
public:
    // Opens the named fonts; null, with the reason in error, when none opens.
    static std::unique_ptr<FontGlyphs> Open(const FontFiles& files, std::string& error);
    ~FontGlyphs() override;
    FontGlyphs(const FontGlyphs&) = delete;
    FontGlyphs& operator=(const FontGlyphs&) = delete;

    bool Draw(uint32_t codePoint, int pixelSize, int boxWidth, std::vector<uint8_t>& mask) override;

    // The files that opened, in the order they were given.
    std::vector<std::string> Files() const;

    // True when a font has a glyph for the character: what Draw would say,
    // read from the fonts' character maps alone, nothing loaded or drawn.
    bool Covers(uint32_t codePoint) const;

private:
    struct Face;
    FontGlyphs();
    // Faces in the order to try for this size.
    std::vector<Face*> Preference(int pixelSize);
    bool DrawWith(Face& face, uint32_t codePoint, int pixelSize, int boxWidth, std::vector<uint8_t>& mask);

    void* m_library = nullptr;  // FT_Library
    std::vector<std::unique_ptr<Face>> m_faces;
};

// The fonts' answer to whether a character has a glyph, without drawing it:
// Draw says what FontGlyphs::Draw would and leaves the box dark. For telling
// what a frame shows (its characters without a glyph) when no picture is
// asked; each character is looked up once.
class FontCoverage : public GlyphSource {
public:
    explicit FontCoverage(const FontGlyphs& fonts) : m_fonts(fonts) {}

    bool Draw(uint32_t codePoint, int pixelSize, int boxWidth, std::vector<uint8_t>& mask) override;

private:
    const FontGlyphs& m_fonts;
    std::vector<int8_t> m_known;  // by code point below 0x10000: 0 not looked up, 1 covered, -1 not
};

}  // namespace ledsim

#endif

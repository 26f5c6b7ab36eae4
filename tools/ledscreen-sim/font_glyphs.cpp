/*
 * Turns a character into a box of lit and dark LEDs with whichever loaded font has it. Open loads
 * the faces once; each Draw then ranks them for the wanted size and tries DrawWith on one after
 * another until one succeeds. A FreeType face holds one current size and one glyph slot, which
 * every drawing overwrites, so one FontGlyphs must not draw on two threads at once. FontCoverage
 * borrows a FontGlyphs, which must outlive it, and answers from the character maps alone.
 */
#include "font_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace ledsim {
namespace {

// Only a regular file counts, also when reached through a symbolic link; a directory of that name
// does not.
bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The order of the paths is the order of preference. With none present the result is empty, which
// Open takes as a font not asked for.
std::string FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths) {
        if (FileExists(p)) return p;
    }
    return std::string();
}

}  // namespace

// The FontFiles entry a face came from. It decides the face's rank in Preference, and Pixel also
// turns hinting off in DrawWith.
enum class FaceRole { Chosen, Pixel, Outline };

// Holds the FreeType face without releasing it; the FontGlyphs destructor does that. currentSize
// is the pixel size last set on the face, 0 before the first.
struct FontGlyphs::Face {
    std::string path;
    FaceRole role = FaceRole::Outline;
    FT_Face face = nullptr;
    int currentSize = 0;
};

FontFiles FindInstalledFonts() {
    FontFiles f;
    f.pixelFont = FirstExisting(
        {"/usr/share/fonts/opentype/unifont/unifont.otf", "/usr/share/fonts/truetype/unifont/unifont.ttf"});
    f.outlineFont = FirstExisting({"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"});
    return f;
}

FontGlyphs::FontGlyphs() = default;

// Faces go before the library: FT_Done_FreeType frees the faces still open, and releasing one
// after it would touch freed memory.
FontGlyphs::~FontGlyphs() {
    for (auto& f : m_faces) {
        if (f->face != nullptr) FT_Done_Face(f->face);
    }
    if (m_library != nullptr) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

std::unique_ptr<FontGlyphs> FontGlyphs::Open(const FontFiles& files, std::string& error) {
    std::unique_ptr<FontGlyphs> glyphs(new FontGlyphs());
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "FreeType could not be initialised";
        return nullptr;
    }
    // Handed over at once, so that every return below releases the library through the destructor.
    glyphs->m_library = lib;
    const std::pair<const std::string*, FaceRole> wanted[] = {{&files.chosen, FaceRole::Chosen},
                                                              {&files.pixelFont, FaceRole::Pixel},
                                                              {&files.outlineFont, FaceRole::Outline}};
    std::string failures;
    for (const auto& w : wanted) {
        if (w.first->empty()) continue;
        std::unique_ptr<Face> face(new Face());
        face->path = *w.first;
        face->role = w.second;
        // Face index 0 is the first font of a collection such as a .ttc file.
        if (FT_New_Face(lib, face->path.c_str(), 0, &face->face) != 0) {
            failures += (failures.empty() ? "" : ", ") + face->path;
            face->face = nullptr;
            // A font the user named must open, even if another one could stand in for it. The
            // others may fail, and are mentioned only when no face opened at all.
            if (w.second == FaceRole::Chosen) {
                error = "cannot open the font " + face->path;
                return nullptr;
            }
            continue;
        }
        glyphs->m_faces.push_back(std::move(face));
    }
    if (glyphs->m_faces.empty()) {
        error = failures.empty()
                    ? "no font found (install fonts-unifont or fonts-wqy-microhei, or name one with --font)"
                    : "cannot open the fonts " + failures;
        return nullptr;
    }
    return glyphs;
}

std::vector<std::string> FontGlyphs::Files() const {
    std::vector<std::string> out;
    for (const auto& f : m_faces) out.push_back(f->path);
    return out;
}

std::vector<FontGlyphs::Face*> FontGlyphs::Preference(int pixelSize) {
    // At 16, 32 or 48 pixels the pixel font ranks before the outline font; at 24 (24 % 16 = 8) the
    // outline font comes first. A chosen font leads at every size.
    const bool pixelGrid = pixelSize % 16 == 0;
    std::vector<Face*> order;
    for (auto& f : m_faces) order.push_back(f.get());
    auto rank = [pixelGrid](const Face* f) {
        switch (f->role) {
            case FaceRole::Chosen:
                return 0;
            case FaceRole::Pixel:
                return pixelGrid ? 1 : 2;
            default:
                return pixelGrid ? 2 : 1;
        }
    };
    std::stable_sort(order.begin(), order.end(), [&](const Face* a, const Face* b) { return rank(a) < rank(b); });
    return order;
}

bool FontGlyphs::Draw(uint32_t codePoint, int pixelSize, int boxWidth, std::vector<uint8_t>& mask) {
    // The mask has one byte per LED, row by row, pixelSize rows of boxWidth. It is cleared before
    // anything can fail, and DrawWith writes to it only once a glyph is loaded, so a false result
    // leaves it dark.
    mask.assign(static_cast<size_t>(std::max(boxWidth, 0)) * static_cast<size_t>(std::max(pixelSize, 0)), 0);
    if (pixelSize <= 0 || boxWidth <= 0) return false;
    for (Face* f : Preference(pixelSize)) {
        if (DrawWith(*f, codePoint, pixelSize, boxWidth, mask)) return true;
    }
    return false;
}

bool FontGlyphs::Covers(uint32_t codePoint) const {
    for (const auto& f : m_faces) {
        // FreeType gives index 0 for a character the font does not map.
        if (FT_Get_Char_Index(f->face, codePoint) != 0) return true;
    }
    return false;
}

bool FontCoverage::Draw(uint32_t codePoint, int pixelSize, int boxWidth, std::vector<uint8_t>& mask) {
    mask.assign(static_cast<size_t>(std::max(boxWidth, 0)) * static_cast<size_t>(std::max(pixelSize, 0)), 0);
    if (pixelSize <= 0 || boxWidth <= 0) return false;
    // The table holds 0x10000 entries, so higher code points are asked for anew each time.
    if (codePoint >= 0x10000) return m_fonts.Covers(codePoint);
    if (m_known.empty()) m_known.assign(0x10000, 0);
    int8_t& known = m_known[codePoint];
    // A "no" is stored as -1, which keeps it apart from 0, not looked up yet. The answers stay
    // valid because the set of faces does not change after Open.
    if (known == 0) known = m_fonts.Covers(codePoint) ? 1 : -1;
    return known > 0;
}

bool FontGlyphs::DrawWith(Face& f, uint32_t codePoint, int pixelSize, int boxWidth, std::vector<uint8_t>& mask) {
    FT_UInt index = FT_Get_Char_Index(f.face, codePoint);
    if (index == 0) return false;
    if (f.currentSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        // Recorded only after FreeType accepted the size, so a refused size is tried again on the
        // next call.
        f.currentSize = pixelSize;
    }
    // A font drawn on a pixel grid keeps its exact outline; hinting would only
    // move it. Outlines are hinted for one-bit output, which keeps thin strokes.
    const FT_Int32 flags =
        f.role == FaceRole::Pixel ? (FT_LOAD_RENDER | FT_LOAD_NO_HINTING) : (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
    if (FT_Load_Glyph(f.face, index, flags) != 0) return false;
    const FT_GlyphSlot slot = f.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;

    // The baseline divides the row as the font's ascent and descent divide its height.
    const double ascent = f.face->ascender;
    // FreeType gives the descender as a negative number below the baseline, hence the sign. With
    // ascent 880, descent 120 and 16 pixels, the baseline is 16 * 880 / 1000 = 14.08, so row 14.
    const double descent = -static_cast<double>(f.face->descender);
    const int baseline =
        ascent + descent > 0 ? static_cast<int>(std::lround(pixelSize * ascent / (ascent + descent))) : pixelSize;
    // The advance is in 1/64 pixel; adding 32 rounds to the nearest: 650 gives 682 >> 6 = 10.
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Centres the advance, not the ink, in the box: box 16, advance 8 and left bearing 1 give 4 +
    // 1 = 5. bitmap_top counts upwards from the baseline, so baseline 14 and top 12 start at row
    // 2. Either start may be negative, and what falls outside the box is cut below.
    const int x0 = (boxWidth - advance) / 2 + slot->bitmap_left;
    const int y0 = baseline - slot->bitmap_top;

    for (unsigned row = 0; row < bm.rows; ++row) {
        const int y = y0 + static_cast<int>(row);
        if (y < 0 || y >= pixelSize) continue;
        // Rows are pitch bytes apart, which may be more than the width and may be negative; the
        // signed cast keeps the product right in that case.
        const unsigned char* line = bm.buffer + static_cast<long>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
            const int x = x0 + static_cast<int>(col);
            if (x < 0 || x >= boxWidth) continue;
            bool on;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit per pixel, the highest bit leftmost: column 10 is in byte 1 under the
                // mask 0x80 >> 2 = 0x20.
                on = (line[col >> 3] & (0x80 >> (col & 7))) != 0;
            } else {
                on = line[col] >= 128;  // half covered or more lights the LED
            }
            if (on) mask[static_cast<size_t>(y) * static_cast<size_t>(boxWidth) + static_cast<size_t>(x)] = 1;
        }
    }
    // True even when no LED was lit: a space has a glyph with an empty bitmap and is not a missing
    // character.
    return true;
}

}  // namespace ledsim

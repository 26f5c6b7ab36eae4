// What the emulator says and draws for one frame: the screen it is drawn
// on, the picture, the summary and, when nothing can be drawn, why. The
// emulator reports every frame it receives with it, and ledctl decode every
// frame it reads, so that both tell a frame in the same words.
#ifndef LEDSCREEN_SIM_FRAME_EXPLANATION_H
#define LEDSCREEN_SIM_FRAME_EXPLANATION_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "frame_decoder.h"
#include "glyph_source.h"
#include "screen_render.h"

namespace ledsim {

struct FrameExplanation {
    ScreenChoice choice;
    std::shared_ptr<ScreenPicture> picture;  // null when the frame did not decode
    std::string summary;                     // SummariseFrame's text, without a line's end
    std::string noPicture;                   // why nothing is drawn ("picture unchanged: ..."), or empty
};

// number counts frames from 1; receivedBytes is everything read for the
// frame; given is the screen size to draw a frame without one on (V5), or
// null; a screen label, when given, follows the frame number.
FrameExplanation ExplainFrame(size_t number, const screen::DecodeResult& decoded, size_t receivedBytes,
                              const ScreenSize* given, GlyphSource& glyphs,
                              const std::string& screenLabel = std::string());

// Writes the picture and the animation of frame n on the screen at addr
// (png and gif are patterns as PicturePath reads them; empty: none), and
// says on out each file written or not ("  picture: PATH", "  animation not
// written: WHY"). The files written go to pictures; true when all were.
struct FramePictures {
    std::string png, gif;  // the files written, or empty
};
bool WriteFramePictures(const std::string& png, const std::string& gif, size_t n, const std::string& addr,
                        const ScreenPicture& picture, std::ostream& out, FramePictures& pictures);

// "  N more bytes after the frame were ignored\n"
std::string BytesAfterFrameLine(size_t bytes);

}  // namespace ledsim

#endif

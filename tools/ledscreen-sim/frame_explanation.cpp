/*
 * Draws and describes one frame, then writes its pictures to files on request. ExplainFrame picks
 * the screen, renders, and only then summarises, because the summary reports what the rendering
 * found. WriteFramePictures takes the finished picture in a separate step, so a caller can explain
 * a frame without writing anything.
 */
#include "frame_explanation.h"

#include "board_image.h"
#include "frame_summary.h"
#include "png_writer.h"
#include "screen_animation.h"
#include "sim_options.h"

namespace ledsim {

FrameExplanation ExplainFrame(size_t number, const screen::DecodeResult& decoded, size_t receivedBytes,
                              const ScreenSize* given, GlyphSource& glyphs, const std::string& screenLabel) {
    FrameExplanation e;
    if (decoded.ok) {
        e.choice = ChooseScreen(decoded.frame, given);
        e.picture = std::make_shared<ScreenPicture>(RenderScreen(decoded.frame, e.choice.size, glyphs));
    }
    e.summary = SummariseFrame(number, decoded, receivedBytes, e.choice, e.picture.get(), screenLabel);
    if (!decoded.ok) {
        e.noPicture = "picture unchanged: nothing to show";
    } else if (e.choice.size.width < 1 || e.choice.size.height < 1) {
        // The picture pointer is set in this case too, so callers have to test noPicture before
        // they write or show it.
        e.noPicture = "picture not written: the screen has no size (give --size WxH)";
    }
    return e;
}

// The two files are independent: a failed PNG does not keep the GIF from being written. A failed
// or unrequested file leaves its field in pictures as it was, and with neither asked for the
// result is true.
bool WriteFramePictures(const std::string& png, const std::string& gif, size_t n, const std::string& addr,
                        const ScreenPicture& picture, std::ostream& out, FramePictures& pictures) {
    bool good = true;
    std::string error;
    if (!png.empty()) {
        const std::string path = PicturePath(png, n, addr);
        if (WritePng(path, DrawBoard(picture.grid), error)) {
            out << "  picture: " << path << "\n";
            pictures.png = path;
        } else {
            good = false;
            out << "  picture not written: " << error << "\n";
        }
    }
    if (!gif.empty()) {
        const std::string path = PicturePath(gif, n, addr);
        if (WriteScreenGif(path, picture, error)) {
            out << "  animation: " << path << "\n";
            pictures.gif = path;
        } else {
            good = false;
            out << "  animation not written: " << error << "\n";
        }
    }
    return good;
}

std::string BytesAfterFrameLine(size_t bytes) {
    return "  " + std::to_string(bytes) + " more bytes after the frame were ignored\n";
}

}  // namespace ledsim

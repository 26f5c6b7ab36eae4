// Writes an animated GIF with giflib, frame by frame: one palette for the
// whole animation, each frame only the rectangle that changed since the one
// before it, the animation looping for ever.
#ifndef LEDSCREEN_SIM_GIF_WRITER_H
#define LEDSCREEN_SIM_GIF_WRITER_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "board_image.h"

namespace ledsim {

class GifWriter {
public:
    GifWriter() = default;
    // A file not finished is removed.
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Starts the file; the picture goes to a temporary file beside the path
    // until Finish, so a reader never sees half an animation. Colours beyond
    // the first 256 of the palette are drawn in the nearest of those.
    bool Open(const std::string& path, int width, int height, const std::vector<Rgb>& palette, std::string& error);
    // Adds the part box of image (the whole image for the first frame), shown
    // for delayCs hundredths of a second.
    bool AddFrame(const RgbImage& image, const PixelBox& box, int delayCs, std::string& error);
    bool Finish(std::string& error);

private:
    uint8_t IndexOf(const Rgb& c);
    bool Failed(const char* step, std::string& error);
    void Abandon();

    void* m_gif = nullptr;  // GifFileType
    std::string m_path;
    std::string m_temp;
    int m_width = 0;
    int m_height = 0;
    size_t m_frames = 0;
    std::vector<Rgb> m_palette;
    std::unordered_map<uint32_t, uint8_t> m_index;
};

}  // namespace ledsim

#endif

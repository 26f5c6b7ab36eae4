// Reads an animated GIF back with giflib for the tests: every frame drawn
// over the ones before it, as a viewer shows them, with the moment it begins.
#ifndef TESTS_TOOLS_GIF_FRAMES_H
#define TESTS_TOOLS_GIF_FRAMES_H

#include <gif_lib.h>

#include <string>
#include <vector>

#include "board_image.h"

namespace tooltest {

struct GifMovie {
    int width = 0;
    int height = 0;
    bool loops = false;        // the NETSCAPE2.0 loop extension is there
    std::vector<int> startMs;  // of each frame
    std::vector<int> delayMs;
    std::vector<ledsim::RgbImage> frames;  // each as shown, whole

    int LengthMs() const { return startMs.empty() ? 0 : startMs.back() + delayMs.back(); }
    // The frame on show ms after the start (the last one from its start on).
    const ledsim::RgbImage& At(int ms) const {
        size_t i = 0;
        while (i + 1 < startMs.size() && startMs[i + 1] <= ms) ++i;
        return frames[i];
    }
};

inline bool ReadGif(const std::string& path, GifMovie& movie, std::string& error) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        error = "cannot decode " + path;
        DGifCloseFile(gif, &code);
        return false;
    }
    movie.width = gif->SWidth;
    movie.height = gif->SHeight;
    ledsim::RgbImage canvas;
    canvas.width = gif->SWidth;
    canvas.height = gif->SHeight;
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height) * 3, 0);
    int at = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& img = gif->SavedImages[i];
        for (int e = 0; e < img.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = img.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(b.Bytes), 11) == "NETSCAPE2.0") {
                movie.loops = true;
            }
        }
        GraphicsControlBlock gcb;
        int delay = 0;
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) delay = gcb.DelayTime * 10;
        const ColorMapObject* map = img.ImageDesc.ColorMap != nullptr ? img.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = img.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const GifColorType c = map->Colors[img.RasterBits[y * d.Width + x]];
                const size_t p = (static_cast<size_t>(d.Top + y) * static_cast<size_t>(canvas.width) +
                                  static_cast<size_t>(d.Left + x)) *
                                 3;
                canvas.pixels[p] = c.Red;
                canvas.pixels[p + 1] = c.Green;
                canvas.pixels[p + 2] = c.Blue;
            }
        }
        movie.frames.push_back(canvas);
        movie.startMs.push_back(at);
        movie.delayMs.push_back(delay);
        at += delay;
    }
    DGifCloseFile(gif, &code);
    return true;
}

}  // namespace tooltest

#endif

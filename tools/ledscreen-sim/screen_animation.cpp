/*
 * Turns the effects of a screen picture into an animated GIF covering one longest cycle.
 * AnimationMoments picks the times at which something may change, and WriteScreenGif composes the
 * screen at each of them, merging neighbouring moments that look alike into one longer frame.
 */
#include "screen_animation.h"

#include <algorithm>

#include "gif_writer.h"

namespace ledsim {
namespace {

// GIF delays count hundredths of a second, so times go up to the next 10 ms: 41 becomes 50, and 50
// stays.
int64_t UpToTens(int64_t ms) { return (ms + 9) / 10 * 10; }

bool SameLeds(const LedGrid& a, const LedGrid& b) {
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.Colour(x, y) != b.Colour(x, y)) return false;
        }
    }
    return true;
}

}  // namespace

int64_t AnimationLengthMs(const ScreenPicture& picture) { return UpToTens(picture.LongestCycleMs()); }

std::vector<int64_t> AnimationMoments(const ScreenPicture& picture) {
    const int64_t length = AnimationLengthMs(picture);
    std::vector<int64_t> changes = {0};
    for (const SectionLayer& l : picture.layers) {
        for (const Keyframe& k : l.motion.keys) {
            const int64_t at = UpToTens(k.atMs);
            // A change at the very end would leave a last frame of no duration.
            if (at < length) changes.push_back(at);
        }
    }
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());

    const int64_t spacing = std::max(kMinFrameMs, UpToTens(length / static_cast<int64_t>(kMaxFrames)));
    std::vector<int64_t> moments;
    for (int64_t at : changes) {
        // With a spacing of 50, changes at 0, 30, 60 and 100 give the moments 0 and 60: each gap
        // is measured from the last one kept.
        if (moments.empty() || at - moments.back() >= spacing) moments.push_back(at);
    }
    return moments;
}

bool WriteScreenGif(const std::string& path, const ScreenPicture& picture, std::string& error,
                    const BoardStyle& style) {
    const std::vector<int64_t> moments = AnimationMoments(picture);
    const int64_t length = AnimationLengthMs(picture);
    std::vector<int> colours;
    for (const SectionLayer& l : picture.layers) colours.push_back(l.colour);

    LedGrid shown = ComposeScreen(picture, 0, EffectClock::Once);
    RgbImage image = DrawBoard(shown, style);
    GifWriter gif;
    if (!gif.Open(path, image.width, image.height, BoardPalette(colours, style), error)) return false;

    // A frame is written once the next different one is known, which ends it.
    PixelBox pendingBox{0, 0, image.width - 1, image.height - 1};
    int64_t pendingFrom = 0;
    for (size_t i = 1; i < moments.size(); ++i) {
        LedGrid next = ComposeScreen(picture, moments[i], EffectClock::Once);
        if (SameLeds(next, shown)) continue;
        // image still shows the frame that ends here, so it must be added before RepaintChanged
        // alters it.
        if (!gif.AddFrame(image, pendingBox, static_cast<int>((moments[i] - pendingFrom) / 10), error)) return false;
        pendingBox = RepaintChanged(image, shown, next, style);
        pendingFrom = moments[i];
        shown = std::move(next);
    }
    if (!gif.AddFrame(image, pendingBox, static_cast<int>((length - pendingFrom) / 10), error)) return false;
    return gif.Finish(error);
}

}  // namespace ledsim

// A screen's effects as an animation: the moments sampled from the effect
// model, and the animated GIF drawn from them.
//
// The animation lasts the longest effect cycle of the screen's sections, so
// every section's effect is seen once: each plays from the frame's arrival
// and its text then rests until the loop starts over. Frames fall on the
// moments the model changes, at least kMinFrameMs apart (the shortest delay
// GIF viewers keep) and at most kMaxFrames of them.
#ifndef LEDSCREEN_SIM_SCREEN_ANIMATION_H
#define LEDSCREEN_SIM_SCREEN_ANIMATION_H

#include <cstdint>
#include <string>
#include <vector>

#include "board_image.h"
#include "screen_render.h"

namespace ledsim {

constexpr int64_t kMinFrameMs = 20;
constexpr size_t kMaxFrames = 500;

// The moments drawn, from 0, each a multiple of 10 ms; the animation lasts
// AnimationLengthMs. A screen on which nothing moves has the one moment 0.
std::vector<int64_t> AnimationMoments(const ScreenPicture& picture);
int64_t AnimationLengthMs(const ScreenPicture& picture);

// Writes the animation; consecutive moments that look alike make one frame.
bool WriteScreenGif(const std::string& path, const ScreenPicture& picture, std::string& error,
                    const BoardStyle& style = BoardStyle());

}  // namespace ledsim

#endif

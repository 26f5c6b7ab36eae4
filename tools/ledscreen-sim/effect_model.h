// How the emulated controller shows a section over time: the one model of
// the effects that every view (GIF, terminal, live page) draws with.
//
// A section's text is laid out once, at rest, as the still picture shows it.
// An effect only moves that picture inside the section's area, or hides it:
// at a time t after the frame arrived, the section shows its resting text
// shifted by (dx, dy) LEDs and clipped to the area, or nothing.
//
// The controller's manual is not at hand, so how the speed and wait bytes
// turn into time is this emulator's assumption, kept in the constants below:
//   - a moving effect brings the text in from outside the area, one LED per
//     step, a step lasting `speed` milliseconds (speed 0 counts as 1), over
//     the area's width (left, right) or height (up, down); the text then rests
//     for `wait` seconds, and one step at least;
//   - flash shows and hides the text three times, each phase 20 steps long,
//     then shows it for `wait` seconds (with wait 0 it keeps flashing);
//   - static, "none" and unknown codes show the text at rest, still;
//   - the cycle then starts over. Each section runs on its own clock, started
//     when the frame arrives.
// Directions follow the show-mode names: UP moves the text up, so it comes in
// from the bottom; DOWN comes in from the top; FELT, the left-moving one,
// comes in from the right; RIGHT comes in from the left.
#ifndef LEDSCREEN_SIM_EFFECT_MODEL_H
#define LEDSCREEN_SIM_EFFECT_MODEL_H

#include <cstdint>
#include <vector>

#include "frame_decoder.h"

namespace ledsim {

enum class Motion { Still, Flash, MoveLeft, MoveRight, MoveUp, MoveDown };

// One show code of one generation.
struct EffectKind {
    screen::Generation generation;
    int code;
    const char* name;  // as the frame summaries print it
    Motion motion;
};

// The show codes the controllers know; null for any other code.
const EffectKind* FindEffect(screen::Generation g, int code);

// "static", "up", ... for a show code of the generation; "none" for 0 and
// "unknown" for a code the generation does not have.
const char* EffectName(screen::Generation g, int code);

// The emulator's assumption about time; change it here and every view follows.
struct EffectTiming {
    static constexpr int kMsPerSpeedUnit = 1;    // a step lasts speed x this
    static constexpr int kMsPerWaitUnit = 1000;  // the rest lasts wait x this
    static constexpr int kFlashPhaseSteps = 20;  // shown or hidden for this many steps
    static constexpr int kFlashBlinks = 3;       // shown-hidden pairs before the rest
    static constexpr int kMaxDistance = 1024;    // a move never starts farther away
};

// What a section shows at one moment: its resting text shifted by (dx, dy),
// or nothing.
struct SectionState {
    int dx = 0;
    int dy = 0;
    bool visible = true;
    bool operator==(const SectionState& o) const { return dx == o.dx && dy == o.dy && visible == o.visible; }
    bool operator!=(const SectionState& o) const { return !(*this == o); }
};

// A state that begins at atMs and holds until the next one.
struct Keyframe {
    int64_t atMs = 0;
    SectionState state;
};

// One cycle of an effect as data: the keyframes in time order, the first at
// 0, the last one the text at rest; cycleMs 0 for a still section.
struct EffectTimeline {
    int64_t cycleMs = 0;
    std::vector<Keyframe> keys;
};

// The timeline of a motion in an area of that size with these speed and wait bytes.
EffectTimeline BuildTimeline(Motion motion, int areaWidth, int areaHeight, int speed, int wait);

// The timeline of a decoded section of a frame of that generation.
EffectTimeline SectionTimeline(screen::Generation g, const screen::SectionInfo& section);

// The state at ms after the frame arrived, the cycle repeating.
SectionState StateAt(const EffectTimeline& timeline, int64_t ms);
// The same, but the effect plays once and the text then stays at rest.
SectionState StateOnce(const EffectTimeline& timeline, int64_t ms);

}  // namespace ledsim

#endif

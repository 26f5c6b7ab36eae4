/*
 * Turns a section's show code, size, speed and wait into a timeline of keyframes, then tells where
 * the text stands, and whether it is visible, at a given moment. SectionTimeline looks the code up
 * in a constant table built from the TARVEL_SHOWN_MODES list and passes the motion to
 * BuildTimeline. StateAt plays the resulting timeline as a loop, while StateOnce plays it a single
 * time and then holds the last state. Timelines are plain values and the table is constant, so no
 * state is shared between calls.
 */
#include "effect_model.h"

#include <algorithm>

#include "Tarvel/DisplayCodes.h"

namespace ledsim {
namespace {

using screen::Generation;

// How each show mode of the screens moves its text, by its name in
// DisplayCodes.h: a mode added there needs its motion here.
struct MotionOf {
    static constexpr Motion STATIC = Motion::Still;
    static constexpr Motion FLASH = Motion::Flash;
    static constexpr Motion FELT = Motion::MoveLeft;
    static constexpr Motion UP = Motion::MoveUp;
    static constexpr Motion RIGHT = Motion::MoveRight;
    static constexpr Motion DOWN = Motion::MoveDown;
};

// Every show code of each generation, with the core's name for it.
#define LEDSIM_EFFECT_V6(ID, name, mode, v6, v5, inPlace) {Generation::V6, v6, name, MotionOf::ID},
#define LEDSIM_EFFECT_V5(ID, name, mode, v6, v5, inPlace) {Generation::V5, v5, name, MotionOf::ID},
// A mode whose text stays in place does not move it on the emulated screen either.
#define LEDSIM_IN_PLACE(ID, name, mode, v6, v5, inPlace)                                       \
    static_assert(inPlace == (MotionOf::ID == Motion::Still || MotionOf::ID == Motion::Flash), \
                  "the motion of " name " and its row disagree on whether its text stays in place");
// Expands to one static_assert per mode, so a row marked inPlace whose motion is MoveLeft, say,
// stops the build.
TARVEL_SHOWN_MODES(LEDSIM_IN_PLACE)
#undef LEDSIM_IN_PLACE
constexpr EffectKind kEffects[] = {TARVEL_SHOWN_MODES(LEDSIM_EFFECT_V6) TARVEL_SHOWN_MODES(LEDSIM_EFFECT_V5)};
#undef LEDSIM_EFFECT_V6
#undef LEDSIM_EFFECT_V5

// A speed below 1 counts as 1, and the widening comes before the multiplication so that the
// product is computed in 64 bits.
int64_t StepMs(int speed) { return static_cast<int64_t>(std::max(speed, 1)) * EffectTiming::kMsPerSpeedUnit; }

int64_t RestMs(int wait) { return static_cast<int64_t>(std::max(wait, 0)) * EffectTiming::kMsPerWaitUnit; }

void Add(EffectTimeline& t, int64_t at, int dx, int dy, bool visible) {
    Keyframe k;
    k.atMs = at;
    k.state.dx = dx;
    k.state.dy = dy;
    k.state.visible = visible;
    t.keys.push_back(k);
}

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed; it is null
// when no row matches both generation and code.
const EffectKind* FindEffect(Generation g, int code) {
    for (const EffectKind& e : kEffects) {
        if (e.generation == g && e.code == code) return &e;
    }
    return nullptr;
}

const char* EffectName(Generation g, int code) {
    // Answered before the lookup, so 0 gives "none" for either generation.
    if (code == 0) return "none";
    const EffectKind* e = FindEffect(g, code);
    return e != nullptr ? e->name : "unknown";
}

EffectTimeline BuildTimeline(Motion motion, int areaWidth, int areaHeight, int speed, int wait) {
    EffectTimeline t;
    const int64_t step = StepMs(speed);
    switch (motion) {
        case Motion::Flash: {
            const int64_t phase = step * EffectTiming::kFlashPhaseSteps;
            // Even phases show the text and odd ones hide it: with two blinks, phases 0 and 2 are
            // shown, 1 and 3 hidden.
            for (int i = 0; i < 2 * EffectTiming::kFlashBlinks; ++i) Add(t, i * phase, 0, 0, i % 2 == 0);
            const int64_t shown = 2 * EffectTiming::kFlashBlinks * phase;
            // The last blink phase is hidden, so this key brings the text back for the rest.
            Add(t, shown, 0, 0, true);
            t.cycleMs = shown + RestMs(wait);
            return t;
        }
        case Motion::MoveLeft:
        case Motion::MoveRight:
        case Motion::MoveUp:
        case Motion::MoveDown: {
            const bool across = motion == Motion::MoveLeft || motion == Motion::MoveRight;
            const int side = across ? areaWidth : areaHeight;
            const int distance = std::min(std::max(side, 1), EffectTiming::kMaxDistance);
            // Where the text starts: beyond the edge it comes in from.
            const int sign = (motion == Motion::MoveLeft || motion == Motion::MoveUp) ? 1 : -1;
            // The bound is inclusive so that the last key has offset 0: from distance 3, MoveLeft
            // gives 3, 2, 1, 0 and MoveRight -3, -2, -1, 0.
            for (int k = 0; k <= distance; ++k) {
                const int offset = sign * (distance - k);
                Add(t, k * step, across ? offset : 0, across ? 0 : offset, true);
            }
            // The text is seen in place for one step at least.
            t.cycleMs = distance * step + std::max(RestMs(wait), step);
            return t;
        }
        default:
            Add(t, 0, 0, 0, true);
            return t;
    }
}

EffectTimeline SectionTimeline(Generation g, const screen::SectionInfo& s) {
    const EffectKind* e = FindEffect(g, s.showCode);
    // Both ends belong to the section: 0 to 63 is 64 wide.
    const int width = static_cast<int>(s.xEnd) - static_cast<int>(s.xBegin) + 1;
    const int height = static_cast<int>(s.yEnd) - static_cast<int>(s.yBegin) + 1;
    return BuildTimeline(e != nullptr ? e->motion : Motion::Still, width, height, s.speed, s.waitTime);
}

// Needs keys in ascending time order, as BuildTimeline adds them. With keys at 0, 10, 20 and 30
// and a cycle of 40, ms 55 wraps to 15 and yields the key at 10.
SectionState StateAt(const EffectTimeline& timeline, int64_t ms) {
    if (timeline.keys.empty()) return SectionState();
    if (timeline.cycleMs <= 0) return timeline.keys.back().state;
    const int64_t t = ms <= 0 ? 0 : ms % timeline.cycleMs;
    // The last keyframe at or before t.
    auto after = std::upper_bound(timeline.keys.begin(), timeline.keys.end(), t,
                                  [](int64_t v, const Keyframe& k) { return v < k.atMs; });
    return after == timeline.keys.begin() ? timeline.keys.front().state : (after - 1)->state;
}

SectionState StateOnce(const EffectTimeline& timeline, int64_t ms) {
    if (timeline.keys.empty()) return SectionState();
    // Checked first because StateAt would wrap to the start of the cycle here.
    if (ms >= timeline.cycleMs) return timeline.keys.back().state;
    return StateAt(timeline, ms);
}

}  // namespace ledsim

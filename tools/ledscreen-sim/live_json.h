// The live state as the page reads it: one JSON document with the board's
// look and, per screen, its size, its sections' lit LEDs at rest, the
// timelines of their effects from the effect model, and its last reports.
//
//   {"style": {"pitch", "margin", "radius", "board": [r,g,b], "unlit": [r,g,b]},
//    "screens": [{"label", "behaviour", "frame", "width", "height", "ageMs",
//                 "sections": [{"area": [left,top,right,bottom], "colour": [r,g,b],
//                               "runs": [y,x,length, ...], "cycleMs",
//                               "keys": [[atMs,dx,dy,visible], ...]}],
//                 "reports": [{"frame", "malformed", "text"}]}]}
//
// ageMs is how long ago the screen's frame arrived, so that a page opened
// later plays the effects on the same clock as the emulator.
#ifndef LEDSCREEN_SIM_LIVE_JSON_H
#define LEDSCREEN_SIM_LIVE_JSON_H

#include <chrono>
#include <string>
#include <vector>

#include "board_image.h"
#include "live_state.h"

namespace ledsim {

std::string LiveStateJson(const std::vector<ScreenView>& screens, std::chrono::steady_clock::time_point now,
                          const BoardStyle& style = BoardStyle());

}  // namespace ledsim

#endif

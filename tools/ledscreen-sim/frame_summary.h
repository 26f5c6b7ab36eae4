// The readable account of one received frame: generation, screen size and,
// per section, its area, colour, effect, font size and text in UTF-8; or
// exactly what is wrong with a malformed frame.
#ifndef LEDSCREEN_SIM_FRAME_SUMMARY_H
#define LEDSCREEN_SIM_FRAME_SUMMARY_H

#include <cstddef>
#include <string>

#include "effect_model.h"
#include "frame_decoder.h"
#include "screen_render.h"

namespace ledsim {

// "red", "green", ... for a section colour code.
const char* ColourName(int code);

// A text in double quotes: UTF-8 as it is, quotes and backslashes escaped,
// control bytes as \xNN.
std::string Quoted(const std::string& utf8);

// number counts frames from 1; receivedBytes is everything read for the frame.
// picture may be null (nothing drawn); it is only read for a decoded frame.
// A screen label, when given, follows the frame number: "frame 3 (ADDR:PORT): ...".
std::string SummariseFrame(size_t number, const screen::DecodeResult& decoded, size_t receivedBytes,
                           const ScreenChoice& screen, const ScreenPicture* picture,
                           const std::string& screenLabel = std::string());

}  // namespace ledsim

#endif

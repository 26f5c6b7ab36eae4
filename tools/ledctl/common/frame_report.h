// A frame and an answer as ledctl decode and ledctl log give them: the
// answer in a line of its own, and both as JSON.
#ifndef LEDCTL_FRAME_REPORT_H
#define LEDCTL_FRAME_REPORT_H

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "answer_decoder.h"
#include "frame_decoder.h"
#include "frame_explanation.h"

namespace ledctl {

// "55 AA 00 ..." of n bytes.
std::string HexBytes(const uint8_t* data, size_t n);

// "answer: 18 bytes: 55 AA ... 0D 0A" or "answer malformed (WHY): ...".
std::string AnswerLine(const screen::AnswerInfo& answer, const uint8_t* data);

// The answer's fields: ok, error, bytes, hex, receiver, source, command, frameNo.
Json::Value AnswerJson(const screen::AnswerInfo& answer, const uint8_t* data);

// The frame's fields: ok, error, generation, frameBytes, paddingBytes,
// screen (width, height, source; with an explanation) and per section its
// area [left, top, right, bottom], colour, effect (code and name), font
// size and text in UTF-8. explained may be null.
Json::Value FrameJson(const screen::DecodeResult& decoded, const ledsim::FrameExplanation* explained);

}  // namespace ledctl

#endif

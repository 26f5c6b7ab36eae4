// Decoder of the screen's answer to a frame: 18 bytes laid out as a frame's
// header up to the frame number (head 55 AA 00 00, receiver, source,
// command, reserved word, frame number), then the check word and the tail
// 0D 0A. The sender judges an answer only by its arrival; this tells what
// the screen said.
#ifndef SCREEN_ANSWER_DECODER_H
#define SCREEN_ANSWER_DECODER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace screen {

constexpr size_t kAnswerBytes = 18;

struct AnswerInfo {
    bool ok = false;    // 18 bytes with the head and the tail in place
    std::string error;  // what is wrong, empty when ok
    size_t bytes = 0;
    uint32_t head = 0;
    uint8_t receiver = 0;
    uint8_t source = 0;
    uint16_t command = 0;
    uint16_t reserved = 0;
    uint32_t frameNo = 0;
    uint16_t check = 0;
    uint16_t tail = 0;
};

// The fields are read as far as the bytes go.
AnswerInfo DecodeAnswer(const uint8_t* data, size_t len);

}  // namespace screen

#endif

// What ledctl decode reads: a file of raw frames, hexadecimal text, or a
// capture (pcap or pcapng); told apart by their first bytes unless the form
// is given. "-" is standard input.
#ifndef LEDCTL_DECODE_INPUT_H
#define LEDCTL_DECODE_INPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "capture_file.h"
#include "Tarvel/FrameLimits.h"

namespace ledctl {

enum class InputForm { Auto, Raw, Hex, Capture };

// "raw", "hex", "pcap"; "auto" for Auto.
const char* InputFormName(InputForm form);
// The form of a --format value ("auto", "raw", "hex", "pcap"); false for another.
bool ReadInputForm(const std::string& text, InputForm& form);

// The screens listen on this port; the plugin always sends to it.
constexpr uint16_t kScreenPort = FrameLimits::kScreenPort;

struct DecodeInput {
    std::string name;             // as given
    uint16_t port = kScreenPort;  // a capture: the screens' port
    InputForm form = InputForm::Raw;
    std::vector<uint8_t> bytes;  // raw and hex: the bytes
    Capture capture;             // a capture: its connections to port
};

// How the inputs are read.
struct DecodeReading {
    InputForm form = InputForm::Auto;
    size_t maxSize = 0;           // the largest file taken, in bytes (--max-size)
    uint16_t port = kScreenPort;  // a capture's screens listen on it (--port)
};

// Reads the input at path, a regular file or "-" for standard input, in the
// form given (Auto: the form its bytes show); false, with the reason in
// error, when it cannot be read (not a regular file, larger than the limit)
// or is not of the form given.
bool ReadDecodeInput(const std::string& path, const DecodeReading& how, DecodeInput& input, std::string& error);

}  // namespace ledctl

#endif

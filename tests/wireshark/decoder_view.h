// The emulator's reading of a frame (its decoder, its colour and effect
// names, its GB2312 text conversion) under the dissector's field names, so
// that the two can be compared field by field.
#ifndef TESTS_WIRESHARK_DECODER_VIEW_H
#define TESTS_WIRESHARK_DECODER_VIEW_H

#include <vector>

#include "frame_decoder.h"
#include "tshark_view.h"

namespace wiretest {

struct DecodedView {
    Fields fields;                 // the frame's, set-parameter and program fields
    std::vector<Fields> sections;  // each section's
};

// Of a frame the decoder accepted.
DecodedView ViewOfDecoded(const screen::DecodeResult& decoded);

}  // namespace wiretest

#endif

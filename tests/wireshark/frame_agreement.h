// The test that two decoders written apart agree: the dissector's reading of
// a frame (through tshark) against the emulator's, field by field.
#ifndef TESTS_WIRESHARK_FRAME_AGREEMENT_H
#define TESTS_WIRESHARK_FRAME_AGREEMENT_H

#include <string>
#include <vector>

#include "frame_decoder.h"
#include "tshark_view.h"

namespace wiretest {

// Every field of the decoder's view must be the dissector's, every section
// must be there with the same fields, and the dissector must note nothing
// worse than a note for a frame the decoder accepts. label names the frame
// in failure messages.
void ExpectSameFrame(const Message& dissected, const screen::DecodeResult& decoded, const std::string& label);

// The notes as text, one a line, for failure messages.
std::string Describe(const std::vector<ExpertNote>& notes);

}  // namespace wiretest

#endif

// The stand-in screen's strict frame decoder on arbitrary bytes: it never
// reads outside the input, and what it reports is consistent with the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame_decoder.h"
#include "fuzz_fail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);  // exactly the input's size
    const screen::DecodeResult r = screen::DecodeFrame(bytes);
    const screen::FrameInfo& f = r.frame;

    // Runs before the result is looked at, so the upper bound must hold for refused input too; for
    // an empty input the size is 0 and the pointer may be null.
    const size_t announced = screen::FrameBytesFromHeader(bytes.data(), bytes.size());
    if (announced > screen::kV5TransferBytes) fuzz::Fail("a header announces " + std::to_string(announced) + " bytes");
    if (r.ok != r.error.empty()) fuzz::Fail("result and reason disagree: [" + r.error + "]", data, size);
    if (!r.ok) return 0;

    if (f.generation != screen::DetectGeneration(bytes.data(), bytes.size())) {
        fuzz::Fail("the generation differs from the detected one", data, size);
    }
    // The two parts must cover the input exactly: with 100 bytes and a header announcing 90, the
    // frame must be 90 and the padding 10.
    if (f.frameBytes + f.paddingBytes != size || f.frameBytes != announced) {
        fuzz::Fail("frame " + std::to_string(f.frameBytes) + " + padding " + std::to_string(f.paddingBytes) +
                       " does not match the input or the header",
                   data, size);
    }
    // End of the previous section: offsets must ascend without overlap, though gaps pass.
    size_t end = 0;
    for (const screen::SectionInfo& s : f.program.sections) {
        if (s.offset < end) fuzz::Fail("sections overlap", data, size);
        if (s.textLength > screen::kSectionTextMax || s.text.size() > s.textLength) {
            fuzz::Fail("section text of " + std::to_string(s.text.size()) + " bytes for a length of " +
                           std::to_string(s.textLength),
                       data, size);
        }
        // Text shorter than its length, say 4 bytes for a length of 10, passes only when the
        // section is marked cut.
        if (!s.cut && s.text.size() != s.textLength) fuzz::Fail("an uncut section lost text", data, size);
        // Counts the text bytes present, not the stated length, so a cut section can still fit
        // within the section data.
        end = s.offset + screen::kSectionHeaderBytes + s.text.size();
        if (end > f.program.sectionBytes) fuzz::Fail("a section ends behind the section data", data, size);
    }
    return 0;
}

// The senders' packing of arbitrary line lists: whatever the lines, every
// frame that goes out decodes with the strict decoder of the stand-in screen
// and is never longer than 536 bytes.
//
// Input layout (little-endian, zeros past the end):
//   flags        bit 0: V6 (else V5); bit 1: 32-bit screen size and areas (else 16-bit)
//   width, height
//   then lines until the input ends, at most 64:
//     font size, show code, colour, centre style   one byte each
//     x, y, width, height                          area, 16 or 32 bits each
//     text length (16 bits), text bytes
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_reader.h"
#include "fuzz_support.h"

namespace {

const size_t kMaxLines = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteReader in(data, size);
    const uint8_t flags = in.U8();
    const bool v6 = (flags & 1) != 0;
    const bool wide = (flags & 2) != 0;
    auto value = [&]() { return wide ? in.I32() : in.I16(); };

    fuzz::FuzzDevice device;
    device.m_iWidth = value();
    device.m_iHeight = value();

    std::vector<CLineParam> lines;
    while (!in.Empty() && lines.size() < kMaxLines) {
        CLineParam line;
        line.m_iSecFontSize = in.U8();
        line.m_iDispIn = in.U8();
        line.m_iSecFontColor = in.U8();
        line.m_iCenterStyle = in.U8();
        line.stArea.iXBegin = value();
        line.stArea.iYBegin = value();
        line.stArea.iLength = value();
        line.stArea.iHeight = value();
        line.m_strDisContent = line.m_strSec = in.Bytes(in.U16());
        lines.push_back(line);
    }

    fuzz::ResetCapture();
    const bool sent = device.SendAs(v6 ? TARVEL_PROTO_V6 : "T1", lines);
    if (fuzz::Captured().size() > 1) fuzz::Fail("one send made more than one exchange");
    if (sent != !fuzz::Captured().empty()) fuzz::Fail("the sender's result disagrees with what it sent");
    fuzz::CheckCapturedFrames(v6);
    return 0;
}

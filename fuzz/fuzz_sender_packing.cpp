// The frame builder on arbitrary line lists and screens: whatever the lines,
// every frame it builds decodes with the strict decoder of the stand-in screen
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
#include <string>
#include <vector>

#include "Tarvel/FrameBuilder.h"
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

    const VXPR_INT32 iWidth = value();
    const VXPR_INT32 iHeight = value();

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

    FrameBuilder::Frame frame;
    const bool built =
        FrameBuilder::Build(v6 ? kGenerationV6 : kGenerationV5, {iWidth, iHeight, "127.0.0.1"}, lines, frame);
    if (!built) {
        if (frame.uiLength != 0) fuzz::Fail("a refused list left a frame of " + std::to_string(frame.uiLength));
        return 0;
    }
    fuzz::CheckFrame(std::vector<uint8_t>(frame.aui8Bytes, frame.aui8Bytes + frame.uiLength), v6);
    return 0;
}

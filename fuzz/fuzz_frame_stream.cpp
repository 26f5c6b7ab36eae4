// ledctl decode's reading of bytes sent to a screen, on arbitrary bytes: the
// frames it cuts them into cover the bytes exactly, one after the other, each
// a frame or the zeros behind one; each piece decodes within its bytes; and
// the bytes written as hexadecimal text, in either form, read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "answer_decoder.h"
#include "frame_decoder.h"
#include "frame_stream.h"
#include "fuzz_fail.h"
#include "hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::vector<ledctl::StreamPiece> pieces = ledctl::SplitFrames(bytes.data(), bytes.size());
    size_t at = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const ledctl::StreamPiece& p = pieces[i];
        if (p.offset != at || p.length == 0) fuzz::Fail("the pieces do not follow one another", data, size);
        if (p.kind == ledctl::StreamPiece::Kind::AfterZeros) {
            if (i == 0 || pieces[i - 1].kind != ledctl::StreamPiece::Kind::Frame)
                fuzz::Fail("zeros after no frame", data, size);
            for (size_t k = p.offset; k < p.offset + p.length; ++k) {
                if (bytes[k] != 0) fuzz::Fail("a byte after a frame taken for a zero", data, size);
            }
        } else {
            const std::vector<uint8_t> piece(bytes.begin() + static_cast<long>(p.offset),
                                             bytes.begin() + static_cast<long>(p.offset + p.length));
            const screen::DecodeResult d = screen::DecodeFrame(piece);
            if (d.ok && d.frame.frameBytes + d.frame.paddingBytes != piece.size())
                fuzz::Fail("a frame decoded past its piece", data, size);
        }
        at += p.length;
    }
    if (at != size) fuzz::Fail("the pieces do not cover the bytes", data, size);
    screen::DecodeAnswer(bytes.data(), bytes.size());

    std::string plain, formatted;
    char b[8];
    for (size_t i = 0; i < size; ++i) {
        snprintf(b, sizeof b, "%02X", data[i]);
        plain += b;
        if (i % 40 == 39) plain += "\n";
        snprintf(b, sizeof b, "0x%02x, ", data[i]);
        formatted += b;
    }
    for (const std::string& text : {plain, formatted}) {
        std::vector<uint8_t> back;
        std::string error;
        if (!ledctl::ReadHexText(text, back, error) || back != bytes)
            fuzz::Fail("hex text read back otherwise: " + error, data, size);
    }
    // And the input itself as text: read or refused, never past its end.
    std::vector<uint8_t> read;
    std::string error;
    const bool good = ledctl::ReadHexText(std::string(bytes.begin(), bytes.end()), read, error);
    if (good != error.empty()) fuzz::Fail("hex text refused without a reason", data, size);
    return 0;
}

// Strict decoder of the display frames a screen receives, both generations.
//
// Written from the wire format alone and sharing no code with the plugin's
// encoder, so that a fault in one shows up against the other. The result is
// plain data: the frame's fields, the V6 set-parameter record, the program
// record and every section with its area, colour, show code, display bytes,
// font size and text. A frame that breaks a rule gives ok = false and a
// reason naming the field, its value and what was expected.
#ifndef SCREEN_FRAME_DECODER_H
#define SCREEN_FRAME_DECODER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace screen {

enum class Generation { Unknown, V5, V6 };

const char* GenerationName(Generation g);

constexpr size_t kFrameHeaderBytes = 20;    // fields before the content
constexpr size_t kFrameOverheadBytes = 24;  // header, check and tail
constexpr size_t kFrameContentMax = 512;
constexpr size_t kV5TransferBytes = 536;  // a V5 sender pads every frame to this size
constexpr size_t kSectionDataMax = 487;
constexpr size_t kSectionHeaderBytes = 26;
constexpr size_t kSectionTextMax = 461;
constexpr size_t kProgramHeaderBytes = 25;
constexpr size_t kParameterHeaderBytes = 30;

struct SectionInfo {
    size_t offset = 0;           // where it starts in the program's section data
    uint8_t leadByte = 0;        // V5: line number from 1; V6: background flag
    uint32_t sectionLength = 0;  // as announced: 26 + textLength
    uint8_t type = 0;            // 14 for text
    uint16_t xBegin = 0, yBegin = 0, xEnd = 0, yEnd = 0;
    uint8_t colour = 0;
    uint16_t fontName = 0;
    uint8_t showCode = 0;
    uint8_t outMode = 0;  // display bytes, whatever their order on the wire
    uint8_t speed = 0;
    uint8_t waitTime = 0;
    uint8_t fontSize = 0;
    uint32_t textLength = 0;  // as announced
    std::string text;         // the text bytes carried; fewer than textLength when cut
    bool cut = false;         // the section runs past the end of the carried data
};

struct ProgramInfo {
    uint8_t programCount = 0;  // V5 only (always 1); 0 in V6, which has no such byte
    uint8_t programNo = 0;
    uint32_t dataLength = 0;  // V5: counts from programNo on; V6: the whole record
    uint8_t announcedSections = 0;
    uint16_t playTime = 0;
    uint8_t timingPlay = 0;
    std::array<uint8_t, 16> timing{};  // V5: 15 single bytes (the 16th stays 0); V6: 4 words
    size_t sectionBytes = 0;           // section bytes the length field announces (at most 487)
    size_t recordBytes = 0;            // bytes of the record present in the frame
    bool cut = false;                  // the record was cut at the frame's content capacity (V6)
    size_t cutHeaderBytes = 0;         // bytes of a last section whose header was cut off
    std::vector<SectionInfo> sections;
};

struct ParameterInfo {
    std::array<uint32_t, 4> ctrlModel{};
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t colourMode = 0;
    uint8_t programCount = 0;
    std::array<uint32_t, 2> reserved{};
};

struct FrameInfo {
    Generation generation = Generation::Unknown;
    uint32_t head = 0;
    uint8_t recvAddr = 0;
    uint8_t source = 0;  // V5 source address, V6 source flag
    uint16_t command = 0;
    uint16_t word8 = 0;  // V5 packet number, V6 reserved word
    uint32_t totalLength = 0;
    uint32_t frameLength = 0;
    uint8_t frameCount = 0;   // V5 only
    uint8_t frameNumber = 0;  // V5 only
    uint32_t frameNo = 0;     // V6 only
    uint16_t check = 0;
    uint16_t tail = 0;
    size_t frameBytes = 0;       // 24 + frameLength
    size_t paddingBytes = 0;     // zero bytes behind the frame
    bool hasParameters = false;  // V6
    ParameterInfo parameters;
    ProgramInfo program;
};

struct DecodeResult {
    bool ok = false;
    std::string error;  // empty when ok
    FrameInfo frame;    // filled as far as decoding got
};

// Generation by the receiver address byte (0 V5, 1 V6), else by which pair
// of length fields agrees. Unknown with fewer than 20 bytes.
Generation DetectGeneration(const uint8_t* data, size_t len);

// Bytes of the whole frame (24 + content length, the length cut at 512) as
// its header announces; 0 while the header is incomplete or unrecognised.
size_t FrameBytesFromHeader(const uint8_t* data, size_t len);

// Decodes one frame followed by nothing but zero padding.
DecodeResult DecodeFrame(const uint8_t* data, size_t len);
inline DecodeResult DecodeFrame(const std::vector<uint8_t>& bytes) { return DecodeFrame(bytes.data(), bytes.size()); }

}  // namespace screen

#endif

/*
 * Checks one controller frame and unpacks it into a DecodeResult. Decoder works from the outside
 * in: frame fields, content (with a parameter record first in V6), program header, sections. Each
 * level hands the next a pointer and the number of bytes known to be there. The first broken rule
 * ends the decoding with its message, and the fields read so far stay in the result.
 * DetectGeneration and FrameBytesFromHeader need only the header, so a frame's size can be told
 * before the rest has arrived.
 */
#include "frame_decoder.h"

#include <cstdarg>
#include <cstdio>

namespace screen {
namespace {

// Fields are little-endian and sit at odd offsets, so they are put together byte by byte, whatever
// the host's byte order or alignment rules. The caller must have checked that the bytes exist.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    // A message longer than 255 characters is cut, not written past buf.
    vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

// Index of the first non-zero byte in [from, to), or `to`.
size_t FirstNonZero(const uint8_t* p, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (p[i] != 0) return i;
    }
    return to;
}

class Decoder {
public:
    Decoder(const uint8_t* data, size_t len) : m_data(data), m_len(len) {}

    DecodeResult Run() {
        // The order matters: DecodeContent uses frameLength without checking it against the data,
        // so it may run only after DecodeFrameFields has succeeded.
        m_result.ok = DecodeFrameFields() && DecodeContent();
        if (m_result.ok) m_result.error.clear();
        return m_result;
    }

private:
    // Returns false so that a check can record its reason and leave in one statement.
    bool Fail(const std::string& why) {
        m_result.error = why;
        return false;
    }

    bool DecodeFrameFields() {
        FrameInfo& f = m_result.frame;
        if (m_data == nullptr || m_len < kFrameHeaderBytes) {
            return Fail(Format("frame of %zu bytes is shorter than the 20-byte header", m_data ? m_len : 0));
        }
        const uint8_t* p = m_data;
        f.head = Le32(p);
        if (f.head != 0x0000AA55u) return Fail(Format("head is 0x%08X, expected 0x0000AA55", f.head));
        f.recvAddr = p[4];
        f.source = p[5];
        f.command = Le16(p + 6);
        f.word8 = Le16(p + 8);
        // The receiver address decides the layout of bytes 10 to 19. V5 has the total length at 10
        // and a 32-bit frame length at 16; V6 has a frame number at 10, the total length at 14 and
        // a 16-bit frame length at 18.
        if (f.recvAddr == 0) {
            f.generation = Generation::V5;
            f.totalLength = Le32(p + 10);
            f.frameCount = p[14];
            f.frameNumber = p[15];
            f.frameLength = Le32(p + 16);
        } else if (f.recvAddr == 1) {
            f.generation = Generation::V6;
            f.frameNo = Le32(p + 10);
            f.totalLength = Le32(p + 14);
            f.frameLength = Le16(p + 18);
        } else {
            return Fail(Format("receiver address %u is neither 0 (V5) nor 1 (V6)", f.recvAddr));
        }
        const bool v5 = f.generation == Generation::V5;
        if (f.source != (v5 ? 0 : 1)) {
            return Fail(
                Format("%s byte 5 is %u, expected %u", v5 ? "source address" : "source flag", f.source, v5 ? 0u : 1u));
        }
        if (f.command != 0xDA00) return Fail(Format("command 0x%04X, expected 0xDA00", f.command));
        if (f.word8 != 0) {
            return Fail(Format("%s is %u, expected 0", v5 ? "packet number" : "reserved word", f.word8));
        }
        if (v5 && (f.frameCount != 1 || f.frameNumber != 1)) {
            return Fail(Format("frame %u of %u, expected frame 1 of 1", f.frameNumber, f.frameCount));
        }
        if (!v5 && f.frameNo != 0) return Fail(Format("frame number %u, expected 0", f.frameNo));
        if (f.totalLength != f.frameLength) {
            return Fail(Format("length fields differ: total length %u, frame length %u", f.totalLength, f.frameLength));
        }
        // Comes before the length is used as an offset: a V5 length field has 32 bits and could
        // otherwise point far outside the data.
        if (f.frameLength > kFrameContentMax) {
            return Fail(Format("frame length %u exceeds the %zu-byte content", f.frameLength, kFrameContentMax));
        }
        const size_t L = f.frameLength;
        f.frameBytes = kFrameOverheadBytes + L;
        // The check and tail lie behind the content, so their offsets depend on L and may be read
        // only once this many bytes are known to be present.
        if (m_len < f.frameBytes) {
            return Fail(Format("frame length %zu needs %zu bytes, only %zu received", L, f.frameBytes, m_len));
        }
        f.check = Le16(p + kFrameHeaderBytes + L);
        f.tail = Le16(p + kFrameHeaderBytes + L + 2);
        if (f.check != 0) return Fail(Format("check field is 0x%04X, expected 0", f.check));
        if (f.tail != 0x0A0D) return Fail(Format("tail is 0x%04X, expected 0x0A0D (bytes 0D 0A)", f.tail));
        // More data than the frame needs is accepted only if it is all zero. FirstNonZero returns
        // m_len when it finds nothing, including when there are no extra bytes.
        size_t nz = FirstNonZero(p, f.frameBytes, m_len);
        if (nz != m_len) {
            return Fail(Format("byte 0x%02X at offset %zu behind the %zu-byte frame is not zero padding", p[nz], nz,
                               f.frameBytes));
        }
        f.paddingBytes = m_len - f.frameBytes;
        return true;
    }

    bool DecodeContent() {
        FrameInfo& f = m_result.frame;
        const uint8_t* content = m_data + kFrameHeaderBytes;
        const size_t L = f.frameLength;
        // V5 content is the program record itself, and it must be complete, hence the false.
        if (f.generation == Generation::V5) return DecodeProgram(content, L, false);

        if (L < kParameterHeaderBytes) {
            return Fail(Format("set-parameter record of %zu bytes is shorter than its 30-byte header", L));
        }
        f.hasParameters = true;
        ParameterInfo& s = f.parameters;
        // The values are stored before they are judged, so a result that failed on one of them
        // still shows what the frame carried.
        for (size_t i = 0; i < 4; ++i) s.ctrlModel[i] = Le32(content + 4 * i);
        s.width = Le16(content + 16);
        s.height = Le16(content + 18);
        s.colourMode = content[20];
        s.programCount = content[21];
        s.reserved[0] = Le32(content + 22);
        s.reserved[1] = Le32(content + 26);
        if (FirstNonZero(content, 0, 16) != 16) return Fail("set-parameter control model is not zero");
        if (FirstNonZero(content, 22, 30) != 30) return Fail("set-parameter reserved words are not zero");
        if (s.programCount != 1) {
            return Fail(Format("set-parameter program count %u, expected 1", s.programCount));
        }
        // The frame keeps the first 512 bytes of the set-parameter record, so a
        // long program record may arrive cut when the content is full.
        return DecodeProgram(content + kParameterHeaderBytes, L - kParameterHeaderBytes, L == kFrameContentMax);
    }

    bool DecodeProgram(const uint8_t* p, size_t have, bool mayBeCut) {
        FrameInfo& f = m_result.frame;
        ProgramInfo& g = f.program;
        const bool v5 = f.generation == Generation::V5;
        if (have < kProgramHeaderBytes) {
            return Fail(Format("program record of %zu bytes is shorter than its 25-byte header", have));
        }
        size_t counted;  // header bytes the length field includes
        if (v5) {
            g.programCount = p[0];
            g.programNo = p[1];
            g.dataLength = Le32(p + 2);
            g.announcedSections = p[6];
            g.playTime = Le16(p + 7);
            g.timingPlay = p[9];
            for (size_t i = 0; i < 15; ++i) g.timing[i] = p[10 + i];
            // The V5 length field leaves out one of the 25 header bytes, while V6 counts them all:
            // 30 bytes of sections give a dataLength of 54 in V5 and 55 in V6.
            counted = kProgramHeaderBytes - 1;
            if (g.programCount != 1) return Fail(Format("program count %u, expected 1", g.programCount));
            if (g.programNo != 1) return Fail(Format("program number %u, expected 1", g.programNo));
        } else {
            g.programNo = p[0];
            g.dataLength = Le32(p + 1);
            g.announcedSections = p[5];
            g.playTime = Le16(p + 6);
            g.timingPlay = p[8];
            for (size_t i = 0; i < 16; ++i) g.timing[i] = p[9 + i];
            counted = kProgramHeaderBytes;
            if (g.programNo != 0) return Fail(Format("program number %u, expected 0", g.programNo));
        }
        // Without this check the subtraction below would wrap round to a huge section size.
        if (g.dataLength < counted) {
            return Fail(Format("program length %u is below its %zu header bytes", g.dataLength, counted));
        }
        size_t announced = g.dataLength - counted;
        // sectionBytes is how much of the section area holds sections; carriedByLength below is
        // how much of it should arrive, which can be more.
        g.sectionBytes = announced < kSectionDataMax ? announced : kSectionDataMax;
        // A length field of 487 or more carries the whole 487-byte section area.
        const size_t carriedByLength = g.dataLength >= kSectionDataMax ? kSectionDataMax : announced;
        // A V6 dataLength of 490 announces 465 section bytes but, being at least 487, carries the
        // full area: 25 + 487 = 512 bytes are expected, and the last 22 must be zero.
        const size_t expected = kProgramHeaderBytes + carriedByLength;
        g.recordBytes = have;
        if (have > expected) {
            return Fail(Format("%zu bytes follow the %zu-byte program record", have - expected, expected));
        }
        // Only a V6 record in completely filled content may be short. 512 content bytes less the
        // 30-byte parameter header leave 482, so a 512-byte program record arrives with 457 of its
        // 487 section bytes.
        if (have < expected) {
            if (!mayBeCut) {
                return Fail(
                    Format("program record is %zu bytes, its length %u asks for %zu", have, g.dataLength, expected));
            }
            g.cut = true;
        }
        const uint8_t* data = p + kProgramHeaderBytes;
        const size_t carried = have - kProgramHeaderBytes;
        // Takes the smaller of what the length announces and what arrived, so the walk neither
        // reads past the data nor takes zero fill for a section.
        const size_t walk = g.sectionBytes < carried ? g.sectionBytes : carried;
        // Only a full section area (or a record cut short) may end inside a section.
        const bool full = g.sectionBytes == kSectionDataMax || g.cut;
        if (!WalkSections(data, walk, full)) return false;
        // What lies between the last section and the end of the carried area must be zero; in a
        // record without such fill, walk equals carried and nothing is tested.
        size_t nz = FirstNonZero(data, walk, carried);
        if (nz != carried) {
            return Fail(
                Format("section data byte %zu is 0x%02X behind the %zu section bytes, expected 0", nz, data[nz], walk));
        }
        return true;
    }

    bool WalkSections(const uint8_t* data, size_t limit, bool mayEndInside) {
        const bool v5 = m_result.frame.generation == Generation::V5;
        ProgramInfo& g = m_result.frame.program;
        size_t pos = 0;
        // k counts from 1, as the messages and the V5 section numbers do. A pass either returns or
        // moves pos on by at least a section header, so the loop ends.
        for (size_t k = 1; pos < limit; ++k) {
            const size_t left = limit - pos;
            if (left < kSectionHeaderBytes) {
                if (!mayEndInside) {
                    return Fail(Format("section %zu: only %zu bytes left for its 26-byte header", k, left));
                }
                // The leftover is too short to read any field group from, so it is only counted;
                // the sections before it stand and the walk succeeds.
                g.cutHeaderBytes = left;
                return true;
            }
            const uint8_t* s = data + pos;
            SectionInfo sec;
            sec.offset = pos;
            sec.leadByte = s[0];
            sec.sectionLength = Le32(s + 1);
            sec.type = s[5];
            sec.xBegin = Le16(s + 6);
            sec.yBegin = Le16(s + 8);
            sec.xEnd = Le16(s + 10);
            sec.yEnd = Le16(s + 12);
            sec.colour = s[14];
            sec.fontName = Le16(s + 15);
            sec.showCode = s[17];
            // Bytes 18 to 20 hold the same three values in a different order: out mode, speed,
            // wait time in V5, and speed, wait time, out mode in V6.
            if (v5) {
                sec.outMode = s[18];
                sec.speed = s[19];
                sec.waitTime = s[20];
            } else {
                sec.speed = s[18];
                sec.waitTime = s[19];
                sec.outMode = s[20];
            }
            sec.fontSize = s[21];
            sec.textLength = Le32(s + 22);
            // In V5 the lead byte numbers the sections in order from 1; in V6 it is stored without
            // a check.
            if (v5 && sec.leadByte != static_cast<uint8_t>(k)) {
                return Fail(
                    Format("section %zu: number %u, expected %u", k, sec.leadByte, static_cast<unsigned>(k & 0xFF)));
            }
            if (sec.type != 0x0E) return Fail(Format("section %zu: type 0x%02X, expected 0x0E (text)", k, sec.type));
            if (sec.textLength > kSectionTextMax) {
                return Fail(Format("section %zu: text length %u exceeds %zu", k, sec.textLength, kSectionTextMax));
            }
            // The two lengths must agree, because sectionLength moves the walk on while textLength
            // sizes the text. After this the limit on textLength bounds both.
            if (sec.sectionLength != kSectionHeaderBytes + sec.textLength) {
                return Fail(
                    Format("section %zu: length %u is not 26 + text length %u", k, sec.sectionLength, sec.textLength));
            }
            size_t textBytes = sec.textLength;
            if (sec.sectionLength > left) {
                if (!mayEndInside) {
                    return Fail(Format("section %zu: length %u runs past the section data (%zu bytes left)", k,
                                       sec.sectionLength, left));
                }
                sec.cut = true;
                // Cannot fall below zero, as left was found to hold a whole header. With 40 bytes
                // left and a text length of 20, the section needs 46, so 14 bytes of text are
                // kept.
                textBytes = left - kSectionHeaderBytes;
            }
            // Copies the bytes, so the result does not depend on the input buffer. The text of a
            // cut section may end in the middle of a double-byte character.
            sec.text.assign(reinterpret_cast<const char*>(s + kSectionHeaderBytes), textBytes);
            // A cut section uses up all that is left, which makes it the last one.
            pos += sec.cut ? left : sec.sectionLength;
            g.sections.push_back(std::move(sec));
        }
        return true;
    }

    const uint8_t* m_data;
    size_t m_len;
    DecodeResult m_result;
};

}  // namespace

const char* GenerationName(Generation g) {
    switch (g) {
        case Generation::V5:
            return "V5";
        case Generation::V6:
            return "V6";
        default:
            return "unknown";
    }
}

// Less strict than Decoder: when the receiver address is neither 0 nor 1, the layout whose two
// length fields agree is taken. V5 is tried first, so a header that fits both counts as V5.
Generation DetectGeneration(const uint8_t* data, size_t len) {
    if (data == nullptr || len < kFrameHeaderBytes) return Generation::Unknown;
    if (data[4] == 0) return Generation::V5;
    if (data[4] == 1) return Generation::V6;
    if (Le32(data + 10) == Le32(data + 16)) return Generation::V5;
    if (Le32(data + 14) == Le16(data + 18)) return Generation::V6;
    return Generation::Unknown;
}

// Returns 0 when the header is incomplete or its generation cannot be told, so callers must treat
// 0 as no answer and not as a size.
size_t FrameBytesFromHeader(const uint8_t* data, size_t len) {
    size_t content;
    switch (DetectGeneration(data, len)) {
        case Generation::V5:
            content = Le32(data + 16);
            break;
        case Generation::V6:
            content = Le16(data + 18);
            break;
        default:
            return 0;
    }
    // The length field has not been checked at this point, so it is limited to the largest
    // content; a wrong value cannot make a caller wait for more than the largest frame.
    // DecodeFrame still rejects such a length.
    return kFrameOverheadBytes + (content < kFrameContentMax ? content : kFrameContentMax);
}

// Each call has a Decoder of its own, so nothing carries over from one frame to the next; data has
// to stay valid only during the call.
DecodeResult DecodeFrame(const uint8_t* data, size_t len) { return Decoder(data, len).Run(); }

}  // namespace screen

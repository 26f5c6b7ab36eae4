// Byte-level helpers of the protocol records: a bounded little-endian writer
// and reader, and the packing rules both generations share.
#ifndef TARVEL_TYPE_DEFINE_WIRE_H
#define TARVEL_TYPE_DEFINE_WIRE_H

#include <stdint.h>
#include <string.h>

#include "Tarvel/TypeDefine.h"

namespace TypeDefineWire {

// Writes little-endian values from a start position; every byte at or past
// the limit is dropped, so a record that does not fit is cut, never overrun.
class CWriter {
public:
    CWriter(UINT8* pData, UINT32 uiLimit, UINT32 uiStart = 0)
        : m_pData(pData), m_uiLimit(pData != nullptr ? uiLimit : 0), m_uiStart(uiStart), m_ullPos(uiStart) {}

    void U8(UINT8 v) { Put(v); }
    void U16(UINT16 v) {
        Put(static_cast<UINT8>(v & 0xFFu));
        Put(static_cast<UINT8>(v >> 8));
    }
    void U32(UINT32 v) {
        for (int shift = 0; shift < 32; shift += 8) Put(static_cast<UINT8>((v >> shift) & 0xFFu));
    }
    void Bytes(const UINT8* pSrc, UINT32 uiLen) {
        if (m_ullPos < m_uiLimit && pSrc != nullptr) {
            uint64_t room = m_uiLimit - m_ullPos;
            uint64_t n = uiLen < room ? uiLen : room;
            memcpy(m_pData + m_ullPos, pSrc, static_cast<size_t>(n));
        }
        m_ullPos += uiLen;
    }

    // Position after everything written so far, as if nothing had been cut.
    uint64_t End() const { return m_ullPos; }
    // Bytes actually stored from the start position on.
    UINT32 Stored() const {
        uint64_t end = m_ullPos < m_uiLimit ? m_ullPos : m_uiLimit;
        return end > m_uiStart ? static_cast<UINT32>(end - m_uiStart) : 0;
    }

private:
    void Put(UINT8 b) {
        if (m_ullPos < m_uiLimit) m_pData[m_ullPos] = b;
        ++m_ullPos;
    }

    UINT8* m_pData;
    UINT32 m_uiLimit;
    UINT32 m_uiStart;
    uint64_t m_ullPos;
};

// Reads little-endian values; reading past the end yields zeros and marks
// the reader as failed.
class CReader {
public:
    CReader(const UINT8* pData, UINT32 uiLen) : m_pData(pData), m_uiLen(pData != nullptr ? uiLen : 0) {}

    UINT8 U8() { return m_uiPos < m_uiLen ? m_pData[m_uiPos++] : Fail(); }
    UINT16 U16() {
        UINT16 lo = U8();
        UINT16 hi = U8();
        return static_cast<UINT16>(lo | (hi << 8));
    }
    UINT32 U32() {
        UINT32 v = 0;
        for (int shift = 0; shift < 32; shift += 8) v |= static_cast<UINT32>(U8()) << shift;
        return v;
    }
    // Copies n bytes; false (nothing copied) when fewer remain.
    bool Bytes(UINT8* pDst, UINT32 n) {
        if (m_uiLen - m_uiPos < n) {
            m_bOk = false;
            return false;
        }
        if (n > 0) memcpy(pDst, m_pData + m_uiPos, n);
        m_uiPos += n;
        return true;
    }
    bool Ok() const { return m_bOk; }
    UINT32 Pos() const { return m_uiPos; }

private:
    UINT8 Fail() {
        m_bOk = false;
        return 0;
    }

    const UINT8* m_pData;
    UINT32 m_uiLen;
    UINT32 m_uiPos = 0;
    bool m_bOk = true;
};

// The 26-byte section header. Both generations use this layout; they differ
// in what byte 0 means and in the order of the three display bytes 18 to 20,
// which the caller supplies already in its generation's order.
struct SectionHeader {
    UINT8 ui8First;
    UINT32 ui32SectionLenth;
    UINT8 ui8SectionType;
    UINT16 ui16SecXB;
    UINT16 ui16SecYB;
    UINT16 ui16SecXE;
    UINT16 ui16SecYE;
    UINT8 ui8FontClr;
    UINT16 ui16FontName;
    UINT8 ui8DispIn;
    UINT8 ui8Disp[3];
    UINT8 ui8DispFontSize;
    UINT32 ui32WordLenth;
};

// Clears dst (capacity bytes), copies the first min(len, capacity) bytes of
// src and returns that count. A null src counts as empty.
UINT32 StoreCut(UINT8* pDst, UINT32 uiCapacity, const UINT8* pSrc, UINT32 uiLen);

// Writes a section header and its text (at most 461 bytes of it) at
// uiBeginPos, dropping every byte at or past uiLimit. Returns the position
// just past the whole section, as if nothing had been cut.
uint64_t WriteSection(UINT8* pData, UINT32 uiLimit, UINT32 uiBeginPos, const SectionHeader& head, const UINT8* pText);

// Writes the section data of a program record after its 25-byte header.
// uiCounted is how many header bytes the length field includes (24 in V5,
// 25 in V6). A length field of 487 or more carries the whole array.
void WriteProgramSections(CWriter& w, const UINT8* pSecData, UINT32 uiProgDataLength, UINT32 uiCounted);

// Writes the content, check and tail that follow a frame's 20-byte header.
// The content length is cut to the 512-byte array.
void WriteFrameBody(CWriter& w, const UINT8* pContent, UINT32 uiFrameLen, UINT16 ui16Check, UINT16 ui16PacketTail);

}  // namespace TypeDefineWire

#endif

// Packing rules shared by the V5 and V6 records.
#include "Tarvel/TypeDefine_Wire.h"

namespace TypeDefineWire {

UINT32 StoreCut(UINT8* pDst, UINT32 uiCapacity, const UINT8* pSrc, UINT32 uiLen) {
    // Clearing comes before the null check, so a null source empties the array too. Packing may
    // send bytes behind the content, and without this they could be remains of an earlier, longer
    // one.
    memset(pDst, 0, uiCapacity);
    if (pSrc == nullptr) return 0;
    UINT32 n = uiLen < uiCapacity ? uiLen : uiCapacity;
    if (n > 0) memcpy(pDst, pSrc, n);
    return n;
}

uint64_t WriteSection(UINT8* pData, UINT32 uiLimit, UINT32 uiBeginPos, const SectionHeader& head, const UINT8* pText) {
    CWriter w(pData, uiLimit, uiBeginPos);
    w.U8(head.ui8First);
    w.U32(head.ui32SectionLenth);
    w.U8(head.ui8SectionType);
    w.U16(head.ui16SecXB);
    w.U16(head.ui16SecYB);
    w.U16(head.ui16SecXE);
    w.U16(head.ui16SecYE);
    w.U8(head.ui8FontClr);
    w.U16(head.ui16FontName);
    w.U8(head.ui8DispIn);
    w.U8(head.ui8Disp[0]);
    w.U8(head.ui8Disp[1]);
    w.U8(head.ui8Disp[2]);
    w.U8(head.ui8DispFontSize);
    w.U32(head.ui32WordLenth);
    // Keeps the copy within the 461-byte text array, whatever the length field says.
    UINT32 text = head.ui32WordLenth < TARVEL_SECTION_TEXT_MAX ? head.ui32WordLenth : TARVEL_SECTION_TEXT_MAX;
    w.Bytes(pText, text);
    return w.End();
}

void WriteProgramSections(CWriter& w, const UINT8* pSecData, UINT32 uiProgDataLength, UINT32 uiCounted) {
    UINT32 n;
    if (uiProgDataLength >= TARVEL_PROG_SECTION_MAX) {
        n = TARVEL_PROG_SECTION_MAX;  // the section bytes and the zeros behind them
    } else if (uiProgDataLength > uiCounted) {
        n = uiProgDataLength - uiCounted;
    } else {
        n = 0;
    }
    w.Bytes(pSecData, n);
}

void WriteFrameBody(CWriter& w, const UINT8* pContent, UINT32 uiFrameLen, UINT16 ui16Check, UINT16 ui16PacketTail) {
    // The cut keeps the read within the array, since uiFrameLen comes from a plain field.
    UINT32 n = uiFrameLen < TARVEL_FRAME_CONTENT_MAX ? uiFrameLen : TARVEL_FRAME_CONTENT_MAX;
    w.Bytes(pContent, n);
    w.U16(ui16Check);
    w.U16(ui16PacketTail);
}

}  // namespace TypeDefineWire

// V6 records: frame, set-parameter record, program record and text section.
#include <stddef.h>

#include "Tarvel/TypeDefine.h"
#include "Tarvel/TypeDefine_Wire.h"

using TypeDefineWire::CWriter;

// The frame has the same size as in V5, but its 20 header bytes are divided differently: the frame
// number takes four bytes and the frame length two. The asserts tie the struct to the order and
// widths used in PacketData.
static_assert(sizeof(_tagSendFrameT2) == 536, "V6 frame layout");
static_assert(offsetof(_tagSendFrameT2, pui8FrameContent) == 20, "V6 frame layout");
static_assert(offsetof(_tagSendFrameT2, ui16Check) == 532, "V6 frame layout");
static_assert(sizeof(_tagDownloadProgT2) == 512, "V6 program layout");
static_assert(offsetof(_tagDownloadProgT2, pui8progSecData) == 25, "V6 program layout");
static_assert(sizeof(_tagDownloadSectionT2) == 487, "V6 section layout");
static_assert(offsetof(_tagDownloadSectionT2, pui8WordData) == 26, "V6 section layout");
static_assert(offsetof(_tagSetParamT2, proData) == 30, "V6 set-parameter layout");
static_assert(offsetof(_tagSetParamT2, ui32proDataLen) == 542, "V6 set-parameter layout");

// ------------------------------------------------------------------ frame

_tagSendFrameT2::_tagSendFrameT2(UINT16 iCmd, UINT8 iRecvAddr) {
    ui32PacketHead = TARVEL_PACKET_HEAD;
    ui8RecvAddr = iRecvAddr;
    ui8SrcFlag = 1;
    ui16Cmd = iCmd;
    ui16PacketTail = TARVEL_PACKET_TAIL;
}

int _tagSendFrameT2::SetFrameContent(UINT8* pContent, UINT32 Length) {
    UINT32 n = TypeDefineWire::StoreCut(pui8FrameContent, sizeof pui8FrameContent, pContent, Length);
    ui32SendTotalLen = n;
    // n is at most 512, the size of the array, so the narrowing loses nothing. The total length
    // gets the same value, the equality that UnpacketData also demands of a reply.
    ui16FrameLen = static_cast<UINT16>(n);
    return static_cast<int>(n);
}

int _tagSendFrameT2::PacketData(UINT8* pData, UINT32 Length) {
    CWriter w(pData, Length);
    w.U32(ui32PacketHead);
    w.U8(ui8RecvAddr);
    w.U8(ui8SrcFlag);
    w.U16(ui16Cmd);
    w.U16(ui16Resver);
    w.U32(ui32FrameNo);
    w.U32(ui32SendTotalLen);
    w.U16(ui16FrameLen);
    TypeDefineWire::WriteFrameBody(w, pui8FrameContent, ui16FrameLen, ui16Check, ui16PacketTail);
    return static_cast<int>(w.Stored());
}

// ------------------------------------------------------ set-parameter record

_tagSetParamT2::_tagSetParamT2(UINT16 uiWidth, UINT16 uiHeight) {
    ui16Width = uiWidth;
    ui16Height = uiHeight;
    ui8ClrMode = 1;
    ui8ProCount = 1;
}

int _tagSetParamT2::SetProContent(const UINT8* pContent, UINT32 Length) {
    UINT32 n = TypeDefineWire::StoreCut(proData, sizeof proData, pContent, Length);
    // This length steers PacketData and is not itself written to the output. It includes the
    // header length, which PacketData subtracts again.
    ui32proDataLen = n + TARVEL_PARAM_HEAD_LEN;
    return static_cast<int>(n);
}

int _tagSetParamT2::PacketData(UINT8* pData, UINT32 Length) {
    CWriter w(pData, Length);
    // Four 32-bit words take 16 bytes; with the sizes, the two single bytes and the two reserved
    // words the header comes to 30, the offset of proData.
    for (int i = 0; i < 4; ++i) w.U32(ui64CtrlModel[i]);
    w.U16(ui16Width);
    w.U16(ui16Height);
    w.U8(ui8ClrMode);
    w.U8(ui8ProCount);
    for (int i = 0; i < 2; ++i) w.U32(ui64Reserved[i]);
    UINT32 n;
    // The comparison uses the length with the header included, so a nearly full record already
    // switches to sending the whole array. The extra bytes are zeros because SetProContent clears
    // the array before copying.
    if (ui32proDataLen >= TARVEL_PARAM_PROG_MAX) {
        n = TARVEL_PARAM_PROG_MAX;  // the program record and the zeros behind it
    } else if (ui32proDataLen > TARVEL_PARAM_HEAD_LEN) {
        n = ui32proDataLen - TARVEL_PARAM_HEAD_LEN;
    } else {
        // Without content the record ends after its header.
        n = 0;
    }
    w.Bytes(proData, n);
    return static_cast<int>(w.Stored());
}

// --------------------------------------------------------- program record

_tagDownloadProgT2::_tagDownloadProgT2(UINT8 uiProgNum) { ui8ProgSecNum = uiProgNum; }

int _tagDownloadProgT2::SetSectionContent(const UINT8* pContent, UINT32 Length) {
    UINT32 n = TypeDefineWire::StoreCut(pui8progSecData, sizeof pui8progSecData, pContent, Length);
    // Unlike V5, the whole header is counted: 100 section bytes give 125 here and 124 there.
    // PacketData passes the matching offset to WriteProgramSections, so the two must change
    // together.
    ui32ProgDataLenth = n + TARVEL_PROG_HEAD_LEN;
    return static_cast<int>(n);
}

int _tagDownloadProgT2::PacketData(UINT8* pData, UINT32 Length) {
    CWriter w(pData, Length);
    w.U8(ui8ProgramNo);
    w.U32(ui32ProgDataLenth);
    w.U8(ui8ProgSecNum);
    w.U16(ui16PlayTime);
    w.U8(ui8TimingPlayCount);
    // These 16 bytes bring the header to 25, where the section data begins.
    for (int i = 0; i < 4; ++i) w.U32(ui64TimingProperty[i]);
    // The length field counts the whole record.
    TypeDefineWire::WriteProgramSections(w, pui8progSecData, ui32ProgDataLenth, TARVEL_PROG_HEAD_LEN);
    return static_cast<int>(w.Stored());
}

// ----------------------------------------------------------- text section

_tagDownloadSectionT2::_tagDownloadSectionT2(VXPR_INT32 iFontSize, VXPR_UINT8 iDispIn, VXPR_UINT8 DispSpeed,
                                             VXPR_UINT8 iDispWaitTime) {
    // Byte 0 of a V6 section holds this value, where V5 has the section number. That is why
    // SetArea below takes a section number but ignores it.
    ui8SectionBg = 1;
    ui8SectionType = TARVEL_SECTION_TEXT;
    ui16SecXE = 63;
    ui16SecYE = 15;
    ui8FontClr = 2;
    ui8DispIn = iDispIn;
    ui8DispSpeed = DispSpeed;
    ui8DispWaitTime = iDispWaitTime;
    // Keeps the low byte, as in V5: 256 would become 0.
    ui8DispFontSize = static_cast<UINT8>(iFontSize & 0xFF);
}

int _tagDownloadSectionT2::SetArea(UINT8 /*uiSectionNo*/, UINT16 uiSecXB, UINT16 uiSecYB, UINT16 uiSecXE,
                                   UINT16 uiSecYE, UINT8 uiFontClr) {
    ui16SecXB = uiSecXB;
    ui16SecYB = uiSecYB;
    ui16SecXE = uiSecXE;
    ui16SecYE = uiSecYE;
    ui8FontClr = uiFontClr;
    return 0;
}

// Must run before PacketData, which takes both lengths from here. A null pContent leaves an empty
// text and a section length equal to the header alone.
int _tagDownloadSectionT2::SetWordContent(const UINT8* pContent, UINT32 Length) {
    ui32WordLenth = TypeDefineWire::StoreCut(pui8WordData, sizeof pui8WordData, pContent, Length);
    ui32SectionLenth = ui32WordLenth + TARVEL_SECTION_HEAD_LEN;
    return static_cast<int>(ui32WordLenth);
}

// Unlike V5, a lack of room is no error here: the position advances by the full section size even
// if bytes were dropped. With Length 40 and a start at 36, a section with ten text bytes stores
// four bytes and returns 72. A result above Length therefore tells the caller that the section was
// cut.
int _tagDownloadSectionT2::PacketData(UINT8* pData, UINT32 Length, UINT32& iBeginPos) {
    if (pData == nullptr) return -1;
    // The display bytes are ordered speed, wait time, leaving effect, so this list cannot be
    // shared with V5.
    TypeDefineWire::SectionHeader head = {ui8SectionBg,
                                          ui32SectionLenth,
                                          ui8SectionType,
                                          ui16SecXB,
                                          ui16SecYB,
                                          ui16SecXE,
                                          ui16SecYE,
                                          ui8FontClr,
                                          ui16FontName,
                                          ui8DispIn,
                                          {ui8DispSpeed, ui8DispWaitTime, ui8DispOut},
                                          ui8DispFontSize,
                                          ui32WordLenth};
    uint64_t end = TypeDefineWire::WriteSection(pData, Length, iBeginPos, head, pui8WordData);
    // The position is capped at the largest int before it is stored, so the return value and
    // iBeginPos agree.
    iBeginPos = end <= 0x7FFFFFFFu ? static_cast<UINT32>(end) : 0x7FFFFFFFu;
    return static_cast<int>(iBeginPos);
}

// V5 records: frame, program record and text section.
#include <stddef.h>

#include "Tarvel/TypeDefine.h"
#include "Tarvel/TypeDefine_Wire.h"

using TypeDefineWire::CWriter;

// These offsets match what PacketData writes field by field: a 20-byte header, 512 content bytes,
// then check and tail at 532 and 534. A new or resized field must change both the struct and the
// writer.
static_assert(sizeof(_tagSendFrame) == 536, "V5 frame layout");
static_assert(offsetof(_tagSendFrame, pui8FrameContent) == 20, "V5 frame layout");
static_assert(offsetof(_tagSendFrame, ui16Check) == 532, "V5 frame layout");
static_assert(sizeof(_tagDownloadProg) == 512, "V5 program layout");
static_assert(offsetof(_tagDownloadProg, pui8progSecData) == 25, "V5 program layout");
static_assert(sizeof(_tagDownloadSection) == 487, "V5 section layout");
static_assert(offsetof(_tagDownloadSection, pui8WordData) == 26, "V5 section layout");

// ------------------------------------------------------------------ frame

_tagSendFrame::_tagSendFrame(UINT16 iCmd, UINT8 iRecvAddr) {
    ui32PacketHead = TARVEL_PACKET_HEAD;
    ui8RecvAddr = iRecvAddr;
    ui16Cmd = iCmd;
    ui8FrameNum = 1;
    ui8FrameNo = 1;
    ui16PacketTail = TARVEL_PACKET_TAIL;
}

// Both length fields get the stored count, so the frame describes itself as a complete message, in
// line with frame 1 of 1 from the constructor. Content beyond 512 bytes is cut, and the return
// value tells how much was kept.
int _tagSendFrame::SetFrameContent(const UINT8* pContent, UINT32 Length) {
    UINT32 n = TypeDefineWire::StoreCut(pui8FrameContent, sizeof pui8FrameContent, pContent, Length);
    ui32SendTotalLen = n;
    ui32FrameLen = n;
    return static_cast<int>(n);
}

// Returns the bytes stored in pData. Ten content bytes give 20 + 10 + 4 = 34; a 30-byte buffer
// receives the first 30 of these and the result is 30. A null pData gives 0.
int _tagSendFrame::PacketData(UINT8* pData, UINT32 Length) {
    CWriter w(pData, Length);
    w.U32(ui32PacketHead);
    w.U8(ui8RecvAddr);
    w.U8(ui8SrcAddr);
    w.U16(ui16Cmd);
    w.U16(ui16PackedNo);
    w.U32(ui32SendTotalLen);
    w.U8(ui8FrameNum);
    w.U8(ui8FrameNo);
    w.U32(ui32FrameLen);
    // Check and tail follow the last content byte directly, not at their struct offsets: with ten
    // content bytes they land at 30 and 32 instead of 532 and 534. Copying the struct as it lies
    // in memory would therefore give a different frame.
    TypeDefineWire::WriteFrameBody(w, pui8FrameContent, ui32FrameLen, ui16Check, ui16PacketTail);
    return static_cast<int>(w.Stored());
}

// --------------------------------------------------------- program record

_tagDownloadProg::_tagDownloadProg(UINT8 uiProgNum) {
    ui8ProgNum = 1;
    ui8ProgramNo = 1;
    // The argument becomes the section count; ui8ProgNum stays at 1 whatever is passed.
    ui8ProgSecNum = uiProgNum;
}

int _tagDownloadProg::SetSectionContent(const UINT8* pContent, UINT32 Length) {
    UINT32 n = TypeDefineWire::StoreCut(pui8progSecData, sizeof pui8progSecData, pContent, Length);
    // The length leaves out the first header byte, so 100 section bytes give 124, and PacketData
    // takes the same 24 off again to find the 100. Both places must use the same offset.
    ui32ProgDataLenth = n + (TARVEL_PROG_HEAD_LEN - 1);
    return static_cast<int>(n);
}

int _tagDownloadProg::PacketData(UINT8* pData, UINT32 Length) {
    CWriter w(pData, Length);
    w.U8(ui8ProgNum);
    w.U8(ui8ProgramNo);
    w.U32(ui32ProgDataLenth);
    w.U8(ui8ProgSecNum);
    w.U16(ui16PlayTime);
    w.U8(ui8TimingPlay);
    w.U8(ui8TimingWeekChioce);
    w.U8(ui8TimingYearS);
    w.U8(ui8TimingWeekS);
    w.U8(ui8TimingMonthS);
    w.U8(ui8TimingDayS);
    w.U8(ui8TimingHourS);
    w.U8(ui8TimingMinuteS);
    w.U8(ui8TimingSecondS);
    w.U8(ui8TimingYearE);
    w.U8(ui8TimingWeekE);
    w.U8(ui8TimingMonthE);
    w.U8(ui8TimingDayE);
    w.U8(ui8TimingHourE);
    w.U8(ui8TimingMinuteE);
    w.U8(ui8TimingSecondE);
    // The length field does not count the leading ui8ProgNum byte.
    TypeDefineWire::WriteProgramSections(w, pui8progSecData, ui32ProgDataLenth, TARVEL_PROG_HEAD_LEN - 1);
    return static_cast<int>(w.Stored());
}

// ----------------------------------------------------------- text section

_tagDownloadSection::_tagDownloadSection(VXPR_INT32 iFontSize, VXPR_UINT8 iDispIn, VXPR_UINT8 DispSpeed,
                                         VXPR_UINT8 iDispWaitTime) {
    ui8SectionNo = 2;
    ui8SectionType = TARVEL_SECTION_TEXT;
    ui16SecXE = 63;
    ui16SecYE = 15;
    ui8FontClr = 2;
    ui8DispIn = iDispIn;
    ui8DispOut = 255;
    ui8DispSpeed = DispSpeed;
    ui8DispWaitTime = iDispWaitTime;
    // The record has one byte for the size, so 272 would be stored as 16.
    ui8DispFontSize = static_cast<UINT8>(iFontSize & 0xFF);
}

int _tagDownloadSection::SetArea(UINT8 uiSectionNo, UINT16 uiSecXB, UINT16 uiSecYB, UINT16 uiSecXE, UINT16 uiSecYE,
                                 UINT8 uiFontClr) {
    ui8SectionNo = uiSectionNo;
    ui16SecXB = uiSecXB;
    ui16SecYB = uiSecYB;
    ui16SecXE = uiSecXE;
    ui16SecYE = uiSecYE;
    ui8FontClr = uiFontClr;
    return 0;
}

// Sets the text length and the section length together, since the header carries both: ten bytes
// of text give 10 and 36. Text is cut at 461 bytes.
int _tagDownloadSection::SetWordContent(const UINT8* pContent, UINT32 Length) {
    ui32WordLenth = TypeDefineWire::StoreCut(pui8WordData, sizeof pui8WordData, pContent, Length);
    ui32SectionLenth = ui32WordLenth + TARVEL_SECTION_HEAD_LEN;
    return static_cast<int>(ui32WordLenth);
}

// iBeginPos is both input and output, so sections can be chained into one buffer: a section with
// ten text bytes at 0 moves it to 36, where the next one starts. On -1 it keeps its value.
int _tagDownloadSection::PacketData(UINT8* pData, UINT32 Length, UINT32& iBeginPos) {
    const UINT32 p = iBeginPos;
    // A section needs its header and at least two bytes of room.
    if (pData == nullptr || p >= Length || Length - p <= TARVEL_SECTION_HEAD_LEN + 1) return -1;

    // The three display bytes go out as leaving effect, speed and wait time here; V6 puts them in
    // another order.
    TypeDefineWire::SectionHeader head = {ui8SectionNo,
                                          ui32SectionLenth,
                                          ui8SectionType,
                                          ui16SecXB,
                                          ui16SecYB,
                                          ui16SecXE,
                                          ui16SecYE,
                                          ui8FontClr,
                                          ui16FontName,
                                          ui8DispIn,
                                          {ui8DispOut, ui8DispSpeed, ui8DispWaitTime},
                                          ui8DispFontSize,
                                          ui32WordLenth};
    // The end is held in 64 bits so that a start near the top of the 32-bit range cannot wrap
    // round. After a cut section iBeginPos equals Length, which makes the next call return -1.
    uint64_t end = TypeDefineWire::WriteSection(pData, Length, p, head, pui8WordData);
    // A section that does not fit whole fills the area up to its end.
    iBeginPos = end <= Length ? static_cast<UINT32>(end) : Length;
    return iBeginPos <= 0x7FFFFFFFu ? static_cast<int>(iBeginPos) : 0x7FFFFFFF;
}

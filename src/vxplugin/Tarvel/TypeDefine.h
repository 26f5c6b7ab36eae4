// Packed records of the screens' display protocol, both generations.
//
// A frame carries one program record; a program record carries one section
// per text line. The V6 generation wraps the program record once more in a
// set-parameter record that states the screen size.
//
//   V5: _tagSendFrame   > _tagDownloadProg   > _tagDownloadSection...   > text
//   V6: _tagSendFrameT2 > _tagSetParamT2 > _tagDownloadProgT2 > _tagDownloadSectionT2... > text
//
// Every record serialises itself with PacketData, field by field and
// little-endian, whatever the host's byte order. Content that is longer than
// the receiving array is cut at the array's capacity and the length fields
// carry the cut value. No PacketData ever writes at or past the Length it is
// given: a record that would not fit is cut at that bound.
#ifndef TARVEL_TYPE_DEFINE_H
#define TARVEL_TYPE_DEFINE_H

#include <stdint.h>

#include "vxpr.h"

typedef uint8_t UINT8;
typedef uint16_t UINT16;
typedef uint32_t UINT32;

// Capacities of the content arrays.
#define TARVEL_FRAME_CONTENT_MAX 512  // frame content
#define TARVEL_PROG_SECTION_MAX 487   // sections carried by a program record
#define TARVEL_SECTION_TEXT_MAX 461   // text of one section
#define TARVEL_PARAM_PROG_MAX 512     // program record carried by a set-parameter record

// Sizes of the serialised headers.
#define TARVEL_FRAME_HEAD_LEN 20  // frame fields before the content
#define TARVEL_FRAME_OVERHEAD 24  // frame header plus check and tail
#define TARVEL_PROG_HEAD_LEN 25
#define TARVEL_SECTION_HEAD_LEN 26
#define TARVEL_PARAM_HEAD_LEN 30

// How the capacities nest: a section is its header and its text, a program
// record its header and its sections, a frame its header, content, check and tail.
static_assert(TARVEL_SECTION_HEAD_LEN + TARVEL_SECTION_TEXT_MAX == TARVEL_PROG_SECTION_MAX,
              "a full section fills the program record's section area");
static_assert(TARVEL_PROG_HEAD_LEN + TARVEL_PROG_SECTION_MAX == TARVEL_FRAME_CONTENT_MAX,
              "a full program record fills the frame content");
static_assert(TARVEL_PARAM_PROG_MAX == TARVEL_FRAME_CONTENT_MAX,
              "a set-parameter record holds a program record as large as a frame's content");
static_assert(TARVEL_FRAME_HEAD_LEN + 4 == TARVEL_FRAME_OVERHEAD, "check and tail take 4 bytes");

#define TARVEL_PACKET_HEAD 0x0000AA55u
#define TARVEL_PACKET_TAIL 0x0A0Du
#define TARVEL_CMD_DOWNLOAD 0xDA00u
#define TARVEL_SECTION_TEXT 14  // section type of a text section

#pragma pack(push, 1)

// ---------------------------------------------------------------- V5 records

// V5 frame. In memory the check and tail sit behind the full content array;
// on the wire they follow the used content directly: 24 + L bytes.
typedef struct _tagSendFrame {
    UINT32 ui32PacketHead = 0;
    UINT8 ui8RecvAddr = 0;
    UINT8 ui8SrcAddr = 0;
    UINT16 ui16Cmd = 0;
    UINT16 ui16PackedNo = 0;
    UINT32 ui32SendTotalLen = 0;
    UINT8 ui8FrameNum = 0;  // frames in the transfer, always 1
    UINT8 ui8FrameNo = 0;   // number of this frame, always 1
    UINT32 ui32FrameLen = 0;
    UINT8 pui8FrameContent[TARVEL_FRAME_CONTENT_MAX] = {};
    UINT16 ui16Check = 0;  // no checksum is computed
    UINT16 ui16PacketTail = 0;

    _tagSendFrame(UINT16 iCmd, UINT8 iRecvAddr);

    // Clears the content, keeps the first min(Length, 512) bytes and sets
    // both length fields to that count.
    int SetFrameContent(const UINT8* pContent, UINT32 Length);
    // Writes the frame at pData[0]; returns the bytes written (24 + L when
    // Length allows it).
    int PacketData(UINT8* pData, UINT32 Length);
} structSendFrame;

// V5 program record. ui32ProgDataLenth counts from ui8ProgramNo to the end:
// 24 header bytes plus the section bytes.
typedef struct _tagDownloadProg {
    UINT8 ui8ProgNum = 0;
    UINT8 ui8ProgramNo = 0;
    UINT32 ui32ProgDataLenth = 0;
    UINT8 ui8ProgSecNum = 0;
    UINT16 ui16PlayTime = 0;
    UINT8 ui8TimingPlay = 0;
    UINT8 ui8TimingWeekChioce = 0;
    UINT8 ui8TimingYearS = 0;
    UINT8 ui8TimingWeekS = 0;
    UINT8 ui8TimingMonthS = 0;
    UINT8 ui8TimingDayS = 0;
    UINT8 ui8TimingHourS = 0;
    UINT8 ui8TimingMinuteS = 0;
    UINT8 ui8TimingSecondS = 0;
    UINT8 ui8TimingYearE = 0;
    UINT8 ui8TimingWeekE = 0;
    UINT8 ui8TimingMonthE = 0;
    UINT8 ui8TimingDayE = 0;
    UINT8 ui8TimingHourE = 0;
    UINT8 ui8TimingMinuteE = 0;
    UINT8 ui8TimingSecondE = 0;
    UINT8 pui8progSecData[TARVEL_PROG_SECTION_MAX] = {};

    explicit _tagDownloadProg(UINT8 uiProgNum);

    // Keeps the first min(Length, 487) bytes of packed sections (the rest of
    // the array is zero); ui32ProgDataLenth = that count + 24.
    int SetSectionContent(const UINT8* pContent, UINT32 Length);
    // Writes the 25 header bytes and the section data at pData[0]; returns
    // the bytes written: ui32ProgDataLenth + 1, or 512 once the length field
    // reaches 487.
    int PacketData(UINT8* pData, UINT32 Length);
} structDownloadProg;

// V5 text section.
typedef struct _tagDownloadSection {
    UINT8 ui8SectionNo = 0;       // number of the line, from 1
    UINT32 ui32SectionLenth = 0;  // 26 + ui32WordLenth
    UINT8 ui8SectionType = 0;
    UINT16 ui16SecXB = 0;
    UINT16 ui16SecYB = 0;
    UINT16 ui16SecXE = 0;
    UINT16 ui16SecYE = 0;
    UINT8 ui8FontClr = 0;
    UINT16 ui16FontName = 0;
    UINT8 ui8DispIn = 0;
    UINT8 ui8DispOut = 0;
    UINT8 ui8DispSpeed = 0;
    UINT8 ui8DispWaitTime = 0;
    UINT8 ui8DispFontSize = 0;
    UINT32 ui32WordLenth = 0;
    UINT8 pui8WordData[TARVEL_SECTION_TEXT_MAX] = {};

    _tagDownloadSection(VXPR_INT32 iFontSize, VXPR_UINT8 iDispIn, VXPR_UINT8 DispSpeed, VXPR_UINT8 iDispWaitTime);

    int SetArea(UINT8 uiSectionNo, UINT16 uiSecXB, UINT16 uiSecYB, UINT16 uiSecXE, UINT16 uiSecYE, UINT8 uiFontClr);
    // Clears the text, keeps the first min(Length, 461) bytes.
    int SetWordContent(const UINT8* pContent, UINT32 Length);
    // Writes the section at pData + iBeginPos inside an area of Length bytes.
    // Fewer than 28 bytes left: nothing is written, -1. A section that does
    // not fit whole is written up to the area's end and iBeginPos becomes
    // Length. Otherwise iBeginPos moves past the section. Returns iBeginPos.
    int PacketData(UINT8* pData, UINT32 Length, UINT32& iBeginPos);
} structDownloadSection;

// ---------------------------------------------------------------- V6 records

// V6 frame: 24 + L bytes on the wire, like V5, with a 16-bit frame length.
typedef struct _tagSendFrameT2 {
    UINT32 ui32PacketHead = 0;
    UINT8 ui8RecvAddr = 0;
    UINT8 ui8SrcFlag = 0;
    UINT16 ui16Cmd = 0;
    UINT16 ui16Resver = 0;
    UINT32 ui32FrameNo = 0;
    UINT32 ui32SendTotalLen = 0;
    UINT16 ui16FrameLen = 0;
    UINT8 pui8FrameContent[TARVEL_FRAME_CONTENT_MAX] = {};
    UINT16 ui16Check = 0;
    UINT16 ui16PacketTail = 0;

    _tagSendFrameT2(UINT16 iCmd, UINT8 iRecvAddr);

    int SetFrameContent(UINT8* pContent, UINT32 Length);
    int PacketData(UINT8* pData, UINT32 Length);
} structSendFrameT2;

// V6 reply frame: the layout of _tagSendFrameT2.
typedef struct _tagRecvFrameT2 {
    UINT32 ui32PacketHead = 0;
    UINT8 ui8RecvAddr = 0;
    UINT8 ui8SrcFlag = 0;
    UINT16 ui16Cmd = 0;
    UINT16 ui16Resver = 0;
    UINT32 ui32FrameNo = 0;
    UINT32 ui32SendTotalLen = 0;
    UINT16 ui16FrameLen = 0;
    UINT8 pui8PackedContent[TARVEL_FRAME_CONTENT_MAX] = {};
    UINT16 ui16Check = 0;
    UINT16 ui16PacketTail = 0;

    _tagRecvFrameT2();

    // Decodes one whole serialised frame of exactly Length bytes: head
    // 55 AA 00 00, the two length fields equal, content length L at most 512,
    // Length = 24 + L and the tail 0D 0A. Returns L and fills the record, or
    // -1 (record unchanged) for anything else, including any input shorter
    // than the 24-byte frame overhead, such as an 18-byte reply.
    int UnpacketData(const UINT8* pData, UINT32 Length);
    // Copies min(decoded content length, Length) bytes; returns that count,
    // or -1 for a null buffer.
    int GetFrameContent(UINT8* pData, UINT32 Length);
} structRecvFrameT2;

// V6 program record. ui32ProgDataLenth counts the whole record: 25 header
// bytes plus the section bytes.
typedef struct _tagDownloadProgT2 {
    UINT8 ui8ProgramNo = 0;
    UINT32 ui32ProgDataLenth = 0;
    UINT8 ui8ProgSecNum = 0;
    UINT16 ui16PlayTime = 0;
    UINT8 ui8TimingPlayCount = 0;
    UINT32 ui64TimingProperty[4] = {};
    UINT8 pui8progSecData[TARVEL_PROG_SECTION_MAX] = {};

    explicit _tagDownloadProgT2(UINT8 uiProgNum);

    // As V5, with ui32ProgDataLenth = kept bytes + 25.
    int SetSectionContent(const UINT8* pContent, UINT32 Length);
    // Returns ui32ProgDataLenth, or 512 once the length field reaches 487.
    int PacketData(UINT8* pData, UINT32 Length);
} structDownloadProgT2;

// V6 text section: the V5 layout with the display bytes 18 to 20 in the
// order speed, wait time, out mode.
typedef struct _tagDownloadSectionT2 {
    UINT8 ui8SectionBg = 0;
    UINT32 ui32SectionLenth = 0;
    UINT8 ui8SectionType = 0;
    UINT16 ui16SecXB = 0;
    UINT16 ui16SecYB = 0;
    UINT16 ui16SecXE = 0;
    UINT16 ui16SecYE = 0;
    UINT8 ui8FontClr = 0;
    UINT16 ui16FontName = 0;
    UINT8 ui8DispIn = 0;
    UINT8 ui8DispSpeed = 0;
    UINT8 ui8DispWaitTime = 0;
    UINT8 ui8DispOut = 0;
    UINT8 ui8DispFontSize = 0;
    UINT32 ui32WordLenth = 0;
    UINT8 pui8WordData[TARVEL_SECTION_TEXT_MAX] = {};

    _tagDownloadSectionT2(VXPR_INT32 iFontSize, VXPR_UINT8 iDispIn, VXPR_UINT8 DispSpeed, VXPR_UINT8 iDispWaitTime);

    // uiSectionNo is ignored: byte 0 of a V6 section is always 1.
    int SetArea(UINT8 uiSectionNo, UINT16 uiSecXB, UINT16 uiSecYB, UINT16 uiSecXE, UINT16 uiSecYE, UINT8 uiFontClr);
    int SetWordContent(const UINT8* pContent, UINT32 Length);
    // Writes the section at pData + iBeginPos and moves iBeginPos past it;
    // there is no room check, but bytes at or past Length are not written.
    // Returns iBeginPos.
    int PacketData(UINT8* pData, UINT32 Length, UINT32& iBeginPos);
} structDownloadSectionT2;

// V6 set-parameter record: the screen size and the program record.
typedef struct _tagSetParamT2 {
    UINT32 ui64CtrlModel[4] = {};
    UINT16 ui16Width = 0;
    UINT16 ui16Height = 0;
    UINT8 ui8ClrMode = 0;
    UINT8 ui8ProCount = 0;
    UINT32 ui64Reserved[2] = {};
    UINT8 proData[TARVEL_PARAM_PROG_MAX] = {};
    UINT32 ui32proDataLen = 0;  // 30 + program bytes held; not serialised

    _tagSetParamT2(UINT16 uiWidth, UINT16 uiHeight);

    // Keeps the first min(Length, 512) bytes; ui32proDataLen = that + 30.
    int SetProContent(const UINT8* pContent, UINT32 Length);
    // Writes the 30 header bytes and the program data; returns the bytes
    // written: ui32proDataLen, or 542 once it reaches 512, cut to Length.
    int PacketData(UINT8* pData, UINT32 Length);
} structSetParamT2;

#pragma pack(pop)

#endif

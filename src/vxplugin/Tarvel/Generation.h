// A protocol generation as the frame builder sees it: a table of data (its
// constants and log texts) and operations (its records' packing, and the few
// steps that are its own). The builder (FrameBuilder.h) holds everything the
// two generations share; each generation is one table:
//
//   kGenerationV5 (Generation_V5.cpp)  the program record is the frame content;
//                                      a section that finds no room ends the
//                                      lines; the whole 536-byte buffer is sent
//   kGenerationV6 (Generation_V6.cpp)  the program record goes into a
//                                      set-parameter record with the screen
//                                      size; every line is laid out; only the
//                                      frame itself is sent
#ifndef TARVEL_GENERATION_H
#define TARVEL_GENERATION_H

#include <string.h>

#include <string>

#include "Tarvel/FrameLimits.h"
#include "Tarvel/TypeDefine.h"
#include "vxpr.h"

// One line's section as the builder hands it to a generation's section record.
struct SectionValues {
    VXPR_INT32 iFontSize;
    VXPR_UINT8 ui8ShowCode;
    VXPR_UINT8 ui8Speed;
    VXPR_UINT8 ui8Wait;
    UINT8 ui8LineNo;  // from 1, cut to 8 bits
    UINT16 ui16XB, ui16YB, ui16XE, ui16YE;
    UINT8 ui8Colour;
    const UINT8* pText;
    UINT32 uiTextLength;
};

// The records of a generation, each as one packing step. The work buffer
// (FrameLimits::kWorkBufferSize bytes) holds a step's input and receives its
// output.
struct GenerationRecords {
    // Packs the section at uiBeginPos of the section area (the first 487
    // bytes of pWork) and moves uiBeginPos past it; the section record's
    // PacketData result, negative when it found no room.
    int (*PackSection)(const SectionValues& values, UINT8* pWork, UINT32& uiBeginPos);
    // The program record announcing ui8Sections sections, around the
    // uiSectionBytes packed sections at pWork; returns its length.
    UINT32 (*PackProgram)(UINT8 ui8Sections, UINT8* pWork, UINT32 uiSectionBytes);
    // The frame to receiver ui8RecvAddr around the uiContentLen content bytes
    // at pWork, written to pFrame (FrameLimits::kFrameBufferSize bytes, the
    // rest zero); returns the frame's length.
    UINT32 (*PackFrame)(UINT8 ui8RecvAddr, UINT8* pWork, UINT32 uiContentLen, UINT8* pFrame);
};

struct Generation {
    // ---- data
    const char* pszName;      // "V5", "V6"
    const char* pszTypeName;  // the protocol type that names it: V6's selects it, V5's is the default
    const char* pszFunc;      // function name of the send's log lines
    UINT8 ui8RecvAddr;        // the frame's receiver address
    VXPR_UINT8 ui8Speed;      // every section's speed
    VXPR_UINT8 ui8Wait;       // every section's wait time
    // True: once a section finds no room, the lines after it are neither laid
    // out nor packed. False: every line is laid out, and sections are packed
    // while the area has room.
    bool bNoRoomEndsLines;
    // Bytes of packed sections one frame carries: the program record's area,
    // less what the wrapping around it leaves no room for.
    UINT32 uiSectionRoom;
    // True: the whole frame buffer goes on the wire, the frame followed by
    // zeros. False: the frame alone.
    bool bSendsWholeBuffer;
    // Information lines of a send, whole formats (LOG_INFO_FORMAT):
    const char* pszStartText;  // first line: the address, the number of lines
    const char* pszLineText;   // before each line's layout: its text; null: none
    const char* pszAreaText;   // after each line's layout: the address, its four corners

    // ---- operations
    // A document's show mode to the device code of this generation's screens.
    VXPR_UINT8 (*ShowCode)(VXPR_UINT8 showmode);
    GenerationRecords records;
    // Turns the program record at pWork (uiProgLen bytes) into the frame
    // content at pWork for a screen of that size; returns the content length.
    // Null: the program record is the content.
    UINT32 (*WrapProgram)(VXPR_INT32 iWidth, VXPR_INT32 iHeight, UINT8* pWork, UINT32 uiProgLen);
    // Logs the packed frame (FrameLimits::kFrameBufferSize bytes) the way the
    // generation does.
    void (*LogFrame)(const Generation& gen, const UINT8* pFrame);
};

extern const Generation kGenerationV5;
extern const Generation kGenerationV6;

// The generation a protocol type selects: V6 for "trt8" exactly, V5 for any
// other text. The one place where the choice is made: the intake asks it
// once per document, and the document's frames follow that answer.
inline const Generation& GenerationFor(const std::string& strProtoType) {
    return strProtoType == kGenerationV6.pszTypeName ? kGenerationV6 : kGenerationV5;
}

// ---- the packing steps of the records, for a generation's table

template <class Section>
int PackSectionRecord(const SectionValues& v, UINT8* pWork, UINT32& uiBeginPos) {
    Section stSection(v.iFontSize, v.ui8ShowCode, v.ui8Speed, v.ui8Wait);
    stSection.SetArea(v.ui8LineNo, v.ui16XB, v.ui16YB, v.ui16XE, v.ui16YE, v.ui8Colour);
    stSection.SetWordContent(v.pText, v.uiTextLength);
    return stSection.PacketData(pWork, TARVEL_PROG_SECTION_MAX, uiBeginPos);
}

template <class Program>
UINT32 PackProgramRecord(UINT8 ui8Sections, UINT8* pWork, UINT32 uiSectionBytes) {
    Program stProgram(ui8Sections);
    stProgram.SetSectionContent(pWork, uiSectionBytes);
    memset(pWork, 0, FrameLimits::kWorkBufferSize);
    const int iLen = stProgram.PacketData(pWork, TARVEL_FRAME_CONTENT_MAX);
    return iLen > 0 ? static_cast<UINT32>(iLen) : 0U;
}

template <class Frame>
UINT32 PackFrameRecord(UINT8 ui8RecvAddr, UINT8* pWork, UINT32 uiContentLen, UINT8* pFrame) {
    Frame stFrame(TARVEL_CMD_DOWNLOAD, ui8RecvAddr);
    stFrame.SetFrameContent(pWork, uiContentLen);
    memset(pFrame, 0, FrameLimits::kFrameBufferSize);
    const int iLen = stFrame.PacketData(pFrame, FrameLimits::kFrameBufferSize);
    return iLen > 0 ? static_cast<UINT32>(iLen) : 0U;
}

template <class Section, class Program, class Frame>
constexpr GenerationRecords RecordsOf() {
    return GenerationRecords{&PackSectionRecord<Section>, &PackProgramRecord<Program>, &PackFrameRecord<Frame>};
}

#endif

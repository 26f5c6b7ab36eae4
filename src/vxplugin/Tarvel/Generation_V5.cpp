// The V5 generation: _tagSendFrame > _tagDownloadProg > _tagDownloadSection.
// The program record is the frame content as it stands, a section that finds
// no room in the program record ends the lines, and the whole 536-byte buffer
// goes on the wire, the frame followed by zeros.
#include "Tarvel/Generation.h"
#include "Tarvel/HexDump.h"
#include "Tarvel/LineMapping.h"
#include "utils/log.h"
#include "utils/log_lines.h"

namespace {

void LogV5Frame(const Generation& gen, const UINT8* pFrame) {
    // On the stack: a heap block of this size would cost the thread's
    // allocator a sweep of its small free blocks at every send.
    char szDump[FrameLimits::kFrameBufferSize * kHexFormattedWidth + 1];
    HexDumpInto(pFrame, FrameLimits::kFrameBufferSize, true, szDump);
    LOG_INFO_AS(gen.pszFunc, LOGLINE_FRAME_V5, szDump);
}

}  // namespace

const Generation kGenerationV5 = {
    "V5",
    "T1",
    "SendTextToLedByNetV5",
    0,   // receiver address
    50,  // speed
    1,   // wait time
    true,
    TARVEL_PROG_SECTION_MAX,
    true,
    LOG_INFO_FORMAT(LOGLINE_SEND_START_V5),
    LOG_INFO_FORMAT("m_strDisContent is[%s]"),
    LOG_INFO_FORMAT("Device[%s] current Area deal [%d,%d]-[%d,%d]"),
    &LineMapping::ShowCodeV5,
    RecordsOf<_tagDownloadSection, _tagDownloadProg, _tagSendFrame>(),
    nullptr,
    &LogV5Frame,
};

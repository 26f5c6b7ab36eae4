// The V6 generation: _tagSendFrameT2 > _tagSetParamT2 > _tagDownloadProgT2 >
// _tagDownloadSectionT2. The program record goes into a set-parameter record
// that states the screen size, every line is laid out although only the first
// 487 packed section bytes are carried, and only the frame itself goes on the
// wire.
#include <stddef.h>
#include <string.h>

#include "Tarvel/Generation.h"
#include "Tarvel/HexDump.h"
#include "Tarvel/LineMapping.h"
#include "utils/log.h"
#include "utils/log_lines.h"

namespace {

// Where the frame's 32-bit content length sits in the packed frame.
const size_t kTotalLenOffset = offsetof(_tagSendFrameT2, ui32SendTotalLen);
static_assert(kTotalLenOffset == 14, "the V6 frame's content length");

UINT32 WrapInSetParam(VXPR_INT32 iWidth, VXPR_INT32 iHeight, UINT8* pWork, UINT32 uiProgLen) {
    _tagSetParamT2 stSetParam(static_cast<UINT16>(iWidth), static_cast<UINT16>(iHeight));
    stSetParam.SetProContent(pWork, uiProgLen);
    memset(pWork, 0, FrameLimits::kWorkBufferSize);
    const int iLen = stSetParam.PacketData(pWork, FrameLimits::kWorkBufferSize);
    return iLen > 0 ? static_cast<UINT32>(iLen) : 0U;
}

void LogV6Frame(const Generation& gen, const UINT8* pFrame) {
    const UINT32 uiDumpLen = FrameLimits::kFrameBufferSize;
    // On the stack: heap blocks of these sizes would cost the thread's
    // allocator a sweep of its small free blocks at every send.
    char szFormatted[FrameLimits::kFrameBufferSize * kHexFormattedWidth + 1];
    char szPlain[FrameLimits::kFrameBufferSize * kHexPlainWidth + 1];
    HexDumpInto(pFrame, uiDumpLen, true, szFormatted);
    HexDumpInto(pFrame, uiDumpLen, false, szPlain);
    UINT32 iProTotalLength = 0;
    for (size_t k = 0; k < 4; ++k) {
        const UINT8 b = pFrame[kTotalLenOffset + k];
        LOG_INFO_AS(gen.pszFunc, "******************get  t8[%d].", static_cast<int>(b));
        iProTotalLength |= static_cast<UINT32>(b) << (8 * k);
    }
    LOG_INFO_AS(gen.pszFunc, LOGLINE_FRAME_V6, szFormatted, szPlain, static_cast<int>(iProTotalLength));
}

}  // namespace

const Generation kGenerationV6 = {
    "V6",
    "trt8",
    "SendTextToLedByNetV6",
    1,   // receiver address
    10,  // speed
    3,   // wait time
    false,
    // A frame's content is cut at 512 bytes: behind the set-parameter and
    // program headers, that many bytes of sections remain.
    TARVEL_FRAME_CONTENT_MAX - TARVEL_PARAM_HEAD_LEN - TARVEL_PROG_HEAD_LEN,
    false,
    LOG_INFO_FORMAT(LOGLINE_SEND_START_V6),
    nullptr,
    LOG_INFO_FORMAT("Device[%s] send to device beginxy[%d,%d]-endxy[%d,%d]"),
    &LineMapping::ShowCodeV6,
    RecordsOf<_tagDownloadSectionT2, _tagDownloadProgT2, _tagSendFrameT2>(),
    &WrapInSetParam,
    &LogV6Frame,
};

// The frame builder: display lines and the screen they are for in, the bytes
// of one frame out. Every line is laid out (Layout.h) and packed into one
// section, the sections into one program record, that (wrapped as the
// generation requires) into one frame. No device and no socket: the device's
// senders hand the frame to their screen link (ScreenLink.h), and the intake
// runs the same line loop, quietly, to refuse a document that could never be
// sent.
//
// What the two generations share is written here once; what differs comes
// from their tables (Generation.h).
#ifndef TARVEL_FRAME_BUILDER_H
#define TARVEL_FRAME_BUILDER_H

#include <vector>

#include "Tarvel/FrameLimits.h"
#include "Tarvel/LedConfigDef.h"

struct Generation;
namespace DocumentReport {
class Observer;
}

namespace FrameBuilder {

// The screen a frame is built for.
struct ScreenGeometry {
    VXPR_INT32 iWidth;
    VXPR_INT32 iHeight;
    const char* pszDevIp;  // the address the log lines name
};

// A built frame: the first uiLength bytes go on the wire; the rest is zero.
struct Frame {
    UINT8 aui8Bytes[FrameLimits::kFrameBufferSize];
    UINT32 uiLength;
};

// Who watches a build, and which lines it leaves out (lines the parser
// refused, when an observer that wants everything reads on past them).
struct Watch {
    DocumentReport::Observer* pObserver = nullptr;
    const std::vector<bool>* pSkip = nullptr;
};

// Builds the frame of the lines for the screen and logs as the generation's
// sender does, up to the dump of the frame. The lines are rewritten as the
// layout does. False, at the first line that cannot be laid out, when there
// is nothing to send; frame is then left empty.
bool Build(const Generation& gen, const ScreenGeometry& screen, std::vector<CLineParam>& lines, Frame& frame,
           const Watch& watch = Watch());

// True when Build would lay out every line it packs. Works on a copy of the
// lines and logs nothing but the layout's reason for a refusal.
bool CanBuild(const Generation& gen, const ScreenGeometry& screen, const std::vector<CLineParam>& lines,
              const Watch& watch = Watch());

// The closing line of a send: success as information, failure as an error.
void LogSendResult(const Generation& gen, const char* pszDevIp, bool bSent);

}  // namespace FrameBuilder

#endif

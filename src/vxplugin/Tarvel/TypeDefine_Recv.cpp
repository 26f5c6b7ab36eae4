// Decoding of the V6 reply record.
#include "Tarvel/TypeDefine.h"
#include "Tarvel/TypeDefine_Wire.h"

static_assert(sizeof(_tagRecvFrameT2) == 536, "V6 reply layout");

_tagRecvFrameT2::_tagRecvFrameT2() {
    ui32PacketHead = TARVEL_PACKET_HEAD;
    ui8RecvAddr = 1;
    ui32FrameNo = 1;
    ui16PacketTail = TARVEL_PACKET_TAIL;
}

// Parses into a local record and copies it over this object after the last check, so rejected
// input leaves the object as it was. Returns the content length, which may be 0, or -1.
int _tagRecvFrameT2::UnpacketData(const UINT8* pData, UINT32 Length) {
    if (pData == nullptr || Length < TARVEL_FRAME_OVERHEAD) return -1;

    TypeDefineWire::CReader r(pData, Length);
    _tagRecvFrameT2 in;
    in.ui32PacketHead = r.U32();
    in.ui8RecvAddr = r.U8();
    in.ui8SrcFlag = r.U8();
    in.ui16Cmd = r.U16();
    in.ui16Resver = r.U16();
    in.ui32FrameNo = r.U32();
    in.ui32SendTotalLen = r.U32();
    in.ui16FrameLen = r.U16();
    const UINT32 len = in.ui16FrameLen;
    // Total and frame length must agree, so a reply has to fit in one frame, and no bytes may
    // trail it. The limit on len has to come before the copy into the fixed array below.
    if (in.ui32PacketHead != TARVEL_PACKET_HEAD || in.ui32SendTotalLen != len || len > TARVEL_FRAME_CONTENT_MAX ||
        Length != TARVEL_FRAME_OVERHEAD + len) {
        return -1;
    }
    r.Bytes(in.pui8PackedContent, len);
    in.ui16Check = r.U16();
    in.ui16PacketTail = r.U16();
    if (!r.Ok() || in.ui16PacketTail != TARVEL_PACKET_TAIL) return -1;

    *this = in;
    return static_cast<int>(len);
}

int _tagRecvFrameT2::GetFrameContent(UINT8* pData, UINT32 Length) {
    if (pData == nullptr) return -1;
    // Two cuts: first to the array, then to the caller's room.
    UINT32 have = ui16FrameLen < TARVEL_FRAME_CONTENT_MAX ? ui16FrameLen : TARVEL_FRAME_CONTENT_MAX;
    UINT32 n = have < Length ? have : Length;
    if (n > 0) memcpy(pData, pui8PackedContent, n);
    return static_cast<int>(n);
}

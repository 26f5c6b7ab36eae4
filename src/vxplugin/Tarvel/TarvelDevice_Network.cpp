// One TCP exchange with a screen: connect, send the frame, read the reply,
// log it in hex, close. Nothing is retried here.
#include <string.h>

#include "TCPSocket/TCPSocket.h"
#include "Tarvel/FrameLimits.h"
#include "Tarvel/HexDump.h"
#include "Tarvel/TarvelDevice.h"
#include "Tarvel/TypeDefine.h"
#include "utils/log.h"

namespace {

// The reply buffer; a reply asked for must fit it.
const int kReplyBufferLen = 578;

}  // namespace

bool CTarvelDevice::SendByNetwork(char* pDeviceIP, unsigned short ui16Port, unsigned char* pData, int iLenth,
                                  int bRecvFlag, int recvlen) {
    const char* ip = pDeviceIP != nullptr ? pDeviceIP : "";
    TCPSocket sock;
    if (!sock.Connect(ip, ui16Port)) {
        LOG_ERROR("Connect[%s:%d] fail.", ip, ui16Port);
        sock.DisConnect();
        return false;
    }
    if (!sock.SendData(reinterpret_cast<char*>(pData), iLenth)) {
        LOG_ERROR("SendData[%s:%d] fail.", ip, ui16Port);
        sock.DisConnect();
        return false;
    }
    if (bRecvFlag) {
        unsigned char revData[kReplyBufferLen];
        memset(revData, 0, sizeof revData);
        // A reply longer than the buffer cannot be taken in.
        bool isGetRevSuc = recvlen <= kReplyBufferLen && sock.RecvData(reinterpret_cast<char*>(revData), recvlen);

        char dump[kHexPlainWidth * kReplyBufferLen + 1];
        HexDumpInto(revData, kReplyBufferLen, false, dump);
        LOG_INFO("RecvData info is [%s].", dump);

        if (!isGetRevSuc) {
            LOG_ERROR("RecvData[%s:%d] fail.", ip, ui16Port);
            sock.DisConnect();
            return false;
        }
        if (recvlen == FrameLimits::kScreenReplyLen) {
            _tagRecvFrameT2 reply;
            int ret = reply.UnpacketData(revData, static_cast<UINT32>(recvlen));
            LOG_INFO("[UnpacketData return=%d] send content.", ret);
        }
    }
    sock.DisConnect();
    return true;
}

// The default screen link: one TCP exchange per frame through TCPSocket.
// Its log lines carry the name of the device's transport entry,
// SendByNetwork, which is this exchange.
#include "Tarvel/ScreenLink.h"

#include <string.h>

#include "TCPSocket/TCPSocket.h"
#include "Tarvel/FrameLimits.h"
#include "Tarvel/HexDump.h"
#include "Tarvel/TypeDefine.h"
#include "utils/log.h"
#include "utils/log_lines.h"

namespace {

const char kTransportName[] = "SendByNetwork";

using FrameLimits::kReplyBufferLen;

}  // namespace

bool NetworkLink::Exchange(const char* pszDevIp, unsigned short ui16Port, const unsigned char* pFrame, int iLength,
                           int iReplyLen) {
    return ExchangeOnce(pszDevIp, ui16Port, pFrame, iLength, true, iReplyLen);
}

bool NetworkLink::ExchangeOnce(const char* pszDevIp, unsigned short ui16Port, const unsigned char* pFrame, int iLength,
                               bool bReadReply, int iReplyLen) {
    const char* ip = pszDevIp != nullptr ? pszDevIp : "";
    TCPSocket sock;
    const TCPSocket::Opened opened = sock.ConnectAndSend(ip, ui16Port, reinterpret_cast<const char*>(pFrame), iLength);
    if (opened == TCPSocket::Opened::kConnectFailed) {
        // A connection never tried says nothing of the screen: the cause goes
        // first, as a note to the failure line, which stays the exchange's
        // one error line.
        if (sock.LocalError() != 0) {
            LOG_INFO_AS(kTransportName, LOGLINE_CONNECTION_NOT_MADE, ip, strerror(sock.LocalError()));
        }
        LOG_ERROR_AS(kTransportName, LOGLINE_CONNECT_FAILED, ip, ui16Port);
        sock.DisConnect();
        return false;
    }
    if (opened == TCPSocket::Opened::kSendFailed) {
        LOG_ERROR_AS(kTransportName, LOGLINE_SEND_DATA_FAILED, ip, ui16Port);
        sock.DisConnect();
        return false;
    }
    if (bReadReply) {
        unsigned char revData[kReplyBufferLen];
        memset(revData, 0, sizeof revData);
        // A reply longer than the buffer cannot be taken in.
        const bool isGetRevSuc =
            iReplyLen <= kReplyBufferLen && sock.RecvData(reinterpret_cast<char*>(revData), iReplyLen);

        char dump[kHexPlainWidth * kReplyBufferLen + 1];
        HexDumpInto(revData, kReplyBufferLen, false, dump);
        LOG_INFO_AS(kTransportName, LOGLINE_ANSWER, dump);

        if (!isGetRevSuc) {
            LOG_ERROR_AS(kTransportName, LOGLINE_RECV_DATA_FAILED, ip, ui16Port);
            sock.DisConnect();
            return false;
        }
        if (iReplyLen == FrameLimits::kScreenReplyLen) {
            _tagRecvFrameT2 reply;
            const int ret = reply.UnpacketData(revData, static_cast<UINT32>(iReplyLen));
            LOG_INFO_AS(kTransportName, "[UnpacketData return=%d] send content.", ret);
        }
    }
    sock.DisConnect();
    return true;
}

ScreenLink& DefaultScreenLink() {
    static NetworkLink link;
    return link;
}

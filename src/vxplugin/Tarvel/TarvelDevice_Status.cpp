// Status query, and the status, control and configuration operations this
// screen answers with a constant.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "TCPSocket/TCPSocket.h"
#include "utils/log_lines.h"
#include "Tarvel/TarvelDevice.h"
#include "plugin/plugin_error.h"

namespace {

const char kReplyReachable[] = "{\"code\":\"0\",\"data\":{\"deviceTypeCode\":\"screen\"}}";
const char kReplyUnreachable[] = "{\"code\":\"0x0190004a\"}";

}  // namespace

DEV_INT CTarvelDevice::GetStatus(DEV_CHAR*, DEV_INT, DEV_INT*, DEV_CHAR* szStatusInfo) {
    if (szStatusInfo == nullptr) {
        LOG_ERRCODE(DEV_ERR_NULL_PARAM);
        return DEV_ERR_NULL_PARAM;
    }
    // The address and port as they are now; the probe waits on the network
    // with no lock held, so that other calls on the device never wait for it
    // and several probes run side by side.
    std::string strDevIp;
    VXPR_INT32 iPort = 0;
    bool bCopied = true;
    {
        VXPR_Guard guard(&m_lockConnection);
        iPort = m_iPort;
        try {
            strDevIp = m_strDevIp;
        } catch (const std::bad_alloc&) {
            bCopied = false;
            LOG_ERROR(LOGLINE_PROBE_NOT_MADE, m_strDevIp.c_str(), iPort, strerror(ENOMEM));
            LOG_ERROR(LOGLINE_PROBE_FAILED, m_strDevIp.c_str(), iPort);
        }
    }
    const char* reply = kReplyReachable;
    bool bReachable = false;
    if (bCopied) {
        TCPSocket probe;
        bReachable = probe.Connect(strDevIp.c_str(), static_cast<unsigned short>(iPort & 0xFFFF));
        probe.DisConnect();
        if (!bReachable) {
            // A probe that could not even be tried says nothing of the screen:
            // the cause goes first.
            if (probe.LocalError() != 0) {
                LOG_ERROR(LOGLINE_PROBE_NOT_MADE, strDevIp.c_str(), iPort, strerror(probe.LocalError()));
            }
            LOG_ERROR(LOGLINE_PROBE_FAILED, strDevIp.c_str(), iPort);
        }
    }
    if (!bReachable) reply = kReplyUnreachable;
    snprintf(szStatusInfo, DEV_STATUS_INFO_SIZE, "%s", reply);  // the buffer holds 512 characters
    return 0;
}

// The status callback is kept by the facade; the screen raises no status events.
DEV_INT CTarvelDevice::SetStatusCallBack(DevStatusCallBack pfun, void* pUserData) {
    return CDevStatus::SetStatusCallBack(pfun, pUserData);
}

DEV_INT CTarvelDevice::SetStatus(DEV_CHAR*, DEV_INT, DEV_INT) { return 0; }
DEV_INT CTarvelDevice::SetWorkStatusCallBack(WorkStatusCallBack, void*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CTarvelDevice::GetWorkStatus(DEV_STR, DEV_INT) { return DEV_ERR_NOT_SUPPORT; }

DEV_INT CTarvelDevice::DoControl(DEV_CHAR*, DEV_INT, DEV_INT, const char*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CTarvelDevice::CheckControl(DEV_CHAR*, DEV_INT, DEV_INT*, DEV_CHAR*) { return DEV_ERR_NOT_SUPPORT; }

DEV_INT CTarvelDevice::GetRemoteConfig(DEV_CHAR*, DEV_STR, DEV_UINT*) { return DEV_ERR_NOT_SUPPORT; }
DEV_INT CTarvelDevice::SetRemoteConfigWithRslt(DEV_CHAR*, const DEV_STR, DEV_INT, DEV_UINT, char*, DEV_INT, DEV_INT*) {
    return DEV_ERR_NOT_SUPPORT;
}
DEV_INT CTarvelDevice::SetDevConfigCallBack(DevConfigCallBack, void*) { return 0; }

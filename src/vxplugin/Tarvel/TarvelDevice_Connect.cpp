// "Device.IConnect" of a screen: where the screen is, the logged-in flag and
// the flush thread's start and stop. Nothing is opened on the network here.
//
// Connect and DisConnect decide under m_lockConnection, one after the other,
// and hold it for no wait: DisConnect waits for the flush thread with no lock
// held, and GetStatus copies the address under it and probes without it.
// GetConnectStatus reads the atomic flag only and never waits.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "Tarvel/FrameLimits.h"
#include "Tarvel/TarvelDevice.h"
#include "utils/log_lines.h"
#include "plugin/plugin_error.h"

namespace {

// Decimal text to a port number: leading blanks skipped, an optional sign,
// digits up to the first non-digit, 0 without digits. Values beyond the
// 32-bit range clamp to its ends.
VXPR_INT32 PortFromText(const std::string& text) {
    errno = 0;
    long long value = strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<VXPR_INT32>(value);
}

}  // namespace

DEV_INT CTarvelDevice::ParseUrlParam(DEV_STR szURL) {
    if (szURL == nullptr) {
        LOG_ERRCODE(DEV_ERR_NULL_PARAM);
        return DEV_ERR_NULL_PARAM;
    }
    LOG_INFO("Device LED url[%s]", szURL);
    m_connStr.Parser(szURL);

    if (m_connStr.GetValue("CONNECT") != "TCP/IP") {
        LOG_ERRCODE(DEV_ERR_PARAM_FORMAT);
        return DEV_ERR_PARAM_FORMAT;
    }
    std::string target = m_connStr.GetValue("Target");
    if (target.empty()) {
        LOG_ERRCODE(DEV_ERR_LOGIN_FAILED);
        return DEV_ERR_LOGIN_FAILED;
    }
    {
        VXPR_Guard guard(&m_lockShowConfig);  // SetRemoteConfig may be reading it
        m_strDevIp = target;
    }
    std::string port = m_connStr.GetValue("Port");
    if (port.empty()) {
        LOG_ERRCODE(DEV_ERR_LOGIN_FAILED);
        return DEV_ERR_LOGIN_FAILED;
    }
    m_iPort = PortFromText(port);
    return 0;
}

DEV_INT CTarvelDevice::Connect(DEV_STR szURL) {
    VXPR_Guard guard(&m_lockConnection);
    if (m_bIsLogin) {
        LOG_INFO("%s", "Device has logined");
        return 0;
    }
    LOG_INFO(LOGLINE_CONNECTING, szURL != nullptr ? szURL : "");
    if (ParseUrlParam(szURL) != 0) {
        LOG_ERRCODE(DEV_ERR_NULL_PARAM);
        return DEV_ERR_NULL_PARAM;
    }
    // The thread's own record: a thread that an earlier DisConnect stopped
    // may still be ending its last batch, and goes by its own.
    std::unique_ptr<FlushRun> run(new FlushRun);
    run->pDevice = this;
    run->strDevIp = m_strDevIp;
    run->uiSerial = ++m_uiRunSerial;
    // The thread ends at once when it finds the flag clear, so set it first.
    m_bIsLogin = true;
    run->hThread = VXPR_Thread_Create(FlushLedThread, run.get(), FrameLimits::kFlushThreadStackBytes, 0, 0, 0);
    m_hFrushThread = run->hThread;
    if (m_hFrushThread == VXPR_INVALID_HANDLE) {
        m_bIsLogin = false;
        LOG_ERROR("Device[%s] Create Thread fail.", m_strDevIp.c_str());
        return DEV_ERR_INIT_FAILED;
    }
    m_pRun = run.get();
    m_runs.push_back(std::move(run));
    LOG_INFO(LOGLINE_DEVICE_ADDED, m_strDevIp.c_str());
    return 0;
}

DEV_INT CTarvelDevice::DisConnect() {
    StopFlushThread();
    const size_t uiQueued = QueuedCount();
    if (uiQueued > 0) {
        LOG_INFO(LOGLINE_LEFT_QUEUED, GetDeviceIP().c_str(), static_cast<int>(uiQueued));
    }
    // Outside the lock: the host's callback may call this device again.
    DEV_CHAR ErrorInfo[DEV_STATUS_INFO_SIZE];
    memset(ErrorInfo, 0, sizeof ErrorInfo);
    strncpy(ErrorInfo, "CONN_CLOSED", sizeof ErrorInfo - 1);
    InvokeConnStatusCallBack(DEV_CONN_CLOSED, ErrorInfo);
    LOG_INFO("Device DisConnect suc.");
    return 0;
}

DEV_INT CTarvelDevice::GetConnectStatus(DEV_INT* nConnStatus, DEV_CHAR*) {
    if (nConnStatus == nullptr) {
        LOG_ERRCODE(DEV_ERR_NULL_PARAM);
        return DEV_ERR_NULL_PARAM;
    }
    *nConnStatus = m_bIsLogin ? DEV_CONN_STATUS_LOGGED_IN : DEV_CONN_STATUS_NOT_LOGGED_IN;
    return 0;
}

// Registered with the facade, so the host hears of "CONN_CLOSED" on DisConnect.
DEV_INT CTarvelDevice::SetConnStatusCallBack(DevConnStatusCallBack pfun, void* pUserData) {
    CDevConnect::SetConnStatusCallBack(pfun, pUserData);
    return 0;
}

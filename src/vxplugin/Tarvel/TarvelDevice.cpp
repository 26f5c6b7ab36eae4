// Construction, destruction and the display queue of a screen's device object.
#include "Tarvel/TarvelDevice.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "Tarvel/ScreenLink.h"
#include "Tarvel/VxprLockable.h"
#include "utils/log.h"
#include "utils/log_lines.h"

CTarvelDevice::CTarvelDevice()
    : m_hFrushThread(VXPR_INVALID_HANDLE),
      m_bThreadStart(false),
      m_bIsLogin(false),
      m_iPort(FrameLimits::kScreenPort),
      m_iWidth(0),
      m_iHeight(0),
      m_pLink(&DefaultScreenLink()) {
    CDevConnect::Bind(this);
    CDevConfig::Bind(this);
    CDevControl::Bind(this);
    CDevStatus::Bind(this);
    CDevManage::Bind(this);
    m_strDevIp = "";
    m_strDevType = "";
    m_strProtoType = "T1";
    LOG_INFO("create a device inst");
}

CTarvelDevice::~CTarvelDevice() {
    // The flush thread uses this object until it ends: stop it before any field goes.
    StopFlushThread();
    const size_t uiQueued = QueuedCount();
    if (uiQueued > 0) {
        LOG_ERROR(LOGLINE_DESTROYED_QUEUED, m_strDevIp.c_str(), static_cast<int>(uiQueued));
    }
}

void CTarvelDevice::StopFlushThread() {
    FlushRun* pMine = nullptr;
    // The runs stopped by earlier calls and not yet waited for are those
    // numbered up to the last one this call stops; runs a later Connect
    // starts are numbered above it.
    unsigned long long uiLastStopped = 0;
    {
        VXPR_Guard connection(&m_lockConnection);
        {
            // Under the queue's lock, so that a thread about to wait either
            // sees the flags or is already waiting when the wake-up comes.
            VXPR_Guard guard(&m_lockShowConfig);
            m_bIsLogin = false;
            m_bThreadStart = false;
            for (const std::unique_ptr<FlushRun>& run : m_runs) run->bRun = false;
            m_cvQueue.notify_all();
        }
        {
            // The same for a thread waiting for its turn to send.
            std::lock_guard<std::mutex> send(m_lockSend);
        }
        m_cvSend.notify_all();
        // This call waits for the current thread; the others are waited for
        // by the DisConnect that stopped them.
        pMine = m_pRun;
        m_pRun = nullptr;
        m_hFrushThread = VXPR_INVALID_HANDLE;
        uiLastStopped = m_uiRunSerial;
    }
    if (pMine != nullptr) {
        VXPR_Thread_Wait(pMine->hThread);
        VXPR_Guard connection(&m_lockConnection);
        m_runs.remove_if([pMine](const std::unique_ptr<FlushRun>& run) { return run.get() == pMine; });
        m_cvRunEnded.notify_all();
    }
    // Then for the others: at once when there are none.
    VxprLockable lockable(m_lockConnection);
    std::unique_lock<VxprLockable> lock(lockable);
    m_cvRunEnded.wait(lock, [this, uiLastStopped] {
        return std::none_of(m_runs.begin(), m_runs.end(), [uiLastStopped](const std::unique_ptr<FlushRun>& run) {
            return run->uiSerial <= uiLastStopped;
        });
    });
}

void CTarvelDevice::PushVector(const QueuedDocument& doc) { PushVector(QueuedDocument(doc)); }

void CTarvelDevice::PushVector(QueuedDocument&& doc) {
    VXPR_Guard guard(&m_lockShowConfig);
    if (doc.lines.empty()) return;
    m_vvlp.push_back(std::move(doc));
    m_cvQueue.notify_one();
}

bool CTarvelDevice::PopVector(QueuedDocument& doc) {
    VXPR_Guard guard(&m_lockShowConfig);
    if (m_vvlp.empty()) return false;
    doc = std::move(m_vvlp.front());
    m_vvlp.pop_front();
    return true;
}

void CTarvelDevice::WaitForQueue(const FlushRun& run) {
    VxprLockable lockable(m_lockShowConfig);
    std::unique_lock<VxprLockable> lock(lockable);
    m_cvQueue.wait(lock, [this, &run] { return !m_vvlp.empty() || !m_bIsLogin || !m_bThreadStart || !run.bRun; });
}

size_t CTarvelDevice::QueuedCount() const {
    VXPR_Guard guard(&m_lockShowConfig);
    return m_vvlp.size();
}

std::string CTarvelDevice::GetDeviceIP() const {
    VXPR_Guard guard(&m_lockShowConfig);
    return m_strDevIp;
}

TarvelDeviceState CTarvelDevice::Snapshot() const {
    VXPR_Guard connection(&m_lockConnection);
    VXPR_Guard guard(&m_lockShowConfig);
    return TarvelDeviceState{m_bIsLogin.load(), !m_runs.empty(),  m_strDevIp,     m_iPort,
                             m_iWidth.load(),   m_iHeight.load(), m_strProtoType, m_vvlp.size()};
}

void CTarvelDevice::SetScreenLink(ScreenLink* pLink) { m_pLink = pLink != nullptr ? pLink : &DefaultScreenLink(); }

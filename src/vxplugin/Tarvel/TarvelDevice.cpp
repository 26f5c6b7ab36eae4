// Construction, destruction and the display queue of a screen's device object.
#include "Tarvel/TarvelDevice.h"

#include <mutex>
#include <utility>

#include "Tarvel/ScreenLink.h"
#include "utils/log.h"

namespace {

// The device lock as a standard lockable, so that the flush thread's wait can
// release and retake it.
class QueueLock {
public:
    explicit QueueLock(VXPR_Mutex& mutex) : m_mutex(mutex) {}
    void lock() { m_mutex.Lock(); }
    void unlock() { m_mutex.Unlock(); }

private:
    VXPR_Mutex& m_mutex;
};

}  // namespace

CTarvelDevice::CTarvelDevice()
    : m_hFrushThread(VXPR_INVALID_HANDLE),
      m_bThreadStart(false),
      m_bIsLogin(false),
      m_iPort(TARVEL_SCREEN_PORT),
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
}

void CTarvelDevice::StopFlushThread() {
    {
        // Under the lock, so that a thread about to wait either sees the flags
        // or is already waiting when the wake-up comes.
        VXPR_Guard guard(&m_lockShowConfig);
        m_bIsLogin = false;
        m_bThreadStart = false;
        m_cvQueue.notify_all();
    }
    if (m_hFrushThread != VXPR_INVALID_HANDLE) {
        VXPR_Thread_Wait(m_hFrushThread);
        m_hFrushThread = VXPR_INVALID_HANDLE;
    }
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

void CTarvelDevice::WaitForQueue() {
    QueueLock lockable(m_lockShowConfig);
    std::unique_lock<QueueLock> lock(lockable);
    m_cvQueue.wait(lock, [this] { return !m_vvlp.empty() || !m_bIsLogin || !m_bThreadStart; });
}

std::string CTarvelDevice::GetDeviceIP() const {
    VXPR_Guard guard(&m_lockShowConfig);
    return m_strDevIp;
}

TarvelDeviceState CTarvelDevice::Snapshot() const {
    VXPR_Guard connection(&m_lockConnection);
    VXPR_Guard guard(&m_lockShowConfig);
    return TarvelDeviceState{m_bIsLogin.load(), m_hFrushThread != VXPR_INVALID_HANDLE,
                             m_strDevIp,        m_iPort,
                             m_iWidth.load(),   m_iHeight.load(),
                             m_strProtoType,    m_vvlp.size()};
}

void CTarvelDevice::SetScreenLink(ScreenLink* pLink) { m_pLink = pLink != nullptr ? pLink : &DefaultScreenLink(); }

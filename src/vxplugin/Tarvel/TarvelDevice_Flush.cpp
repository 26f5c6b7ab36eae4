// The flush thread: drains the display queue to the screen, oldest first,
// each document through the sender of the generation its own frame plan
// names, and sleeps while the queue is empty until a document is queued or
// the device disconnects.
#include "Tarvel/TarvelDevice.h"
#include "utils/log.h"

VXPR_VOIDPTR CTarvelDevice::FlushLedThread(VXPR_VOIDPTR pThreadParam) {
    CTarvelDevice* pDevice = static_cast<CTarvelDevice*>(pThreadParam);
    if (pDevice != nullptr) pDevice->FlushLedThreadproc();
    return nullptr;
}

void CTarvelDevice::FlushLedThreadproc() {
    m_bThreadStart = true;
    QueuedDocument batch;
    for (;;) {
        if (!m_bIsLogin) {
            LOG_INFO("[WARN] Device[%s] flush LED thread is stop.", m_strDevIp.c_str());
            break;
        }
        bool bHasBatch = false;
        try {
            bHasBatch = PopVector(batch);
            if (bHasBatch) {
                // A batch that does not reach the screen is neither retried nor queued again.
                SendQueued(batch);
                batch.lines.clear();
            }
        } catch (...) {
            // Out of memory anywhere in a batch or its layout: drop it and go
            // on with the next.
            LOG_ERROR("Device[%s] batch dropped: out of memory.", m_strDevIp.c_str());
            batch.lines.clear();
        }
        // An empty queue: sleep until a document is queued or the device disconnects.
        if (!bHasBatch) WaitForQueue();
        if (!m_bThreadStart) break;
    }
    LOG_INFO("Device[%s] Flush led thread end.", m_strDevIp.c_str());
}

bool CTarvelDevice::SendQueued(QueuedDocument& doc) {
    char* pDeviceIp = &m_strDevIp[0];  // the address does not change while the thread runs
    if (doc.plan.pGeneration == &kGenerationV6) return SendTextToLedByNetV6(pDeviceIp, doc.lines, doc.plan.stScreen);
    return SendTextToLedByNetV5(pDeviceIp, doc.lines, doc.plan.stScreen);
}

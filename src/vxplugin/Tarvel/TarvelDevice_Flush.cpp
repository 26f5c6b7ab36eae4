// The flush thread: drains the display queue to the screen, oldest first,
// each document through the sender of the generation its own frame plan
// names, and sleeps while the queue is empty until a document is queued or
// the device disconnects.
#include <mutex>

#include "Tarvel/TarvelDevice.h"
#include "utils/log.h"
#include "utils/log_lines.h"

VXPR_VOIDPTR CTarvelDevice::FlushLedThread(VXPR_VOIDPTR pThreadParam) {
    FlushRun* pRun = static_cast<FlushRun*>(pThreadParam);
    if (pRun != nullptr && pRun->pDevice != nullptr) pRun->pDevice->FlushLedThreadproc(*pRun);
    return nullptr;
}

void CTarvelDevice::FlushLedThreadproc(FlushRun& run) {
    m_bThreadStart = true;
    const char* pszDevIp = run.strDevIp.c_str();
    QueuedDocument batch;
    for (;;) {
        if (!m_bIsLogin || !run.bRun) {
            LOG_INFO(LOGLINE_THREAD_STOPPED, pszDevIp);
            break;
        }
        bool bHasBatch = false;
        // One thread sends at a time, so that documents reach the screen
        // in queue order even while a thread stopped by DisConnect ends
        // its last batch and a later Connect's thread begins.
        if (TakeSendTurn(run)) {
            try {
                bHasBatch = run.bRun && PopVector(batch);
                if (bHasBatch) {
                    // A batch that does not reach the screen is neither retried nor queued again.
                    SendQueued(run, batch);
                    batch.lines.clear();
                }
            } catch (...) {
                // Out of memory anywhere in a batch or its layout: drop it and go
                // on with the next.
                LOG_ERROR(LOGLINE_BATCH_DROPPED, pszDevIp);
                batch.lines.clear();
            }
            GiveSendTurn();
        }
        // An empty queue: sleep until a document is queued or the device disconnects.
        if (!bHasBatch) WaitForQueue(run);
        if (!m_bThreadStart || !run.bRun) break;
    }
    LOG_INFO(LOGLINE_THREAD_END, pszDevIp);
}

bool CTarvelDevice::TakeSendTurn(const FlushRun& run) {
    std::unique_lock<std::mutex> lock(m_lockSend);
    m_cvSend.wait(lock, [this, &run] { return !m_bSending || !run.bRun; });
    if (!run.bRun) return false;
    m_bSending = true;
    return true;
}

void CTarvelDevice::GiveSendTurn() {
    {
        std::lock_guard<std::mutex> lock(m_lockSend);
        m_bSending = false;
    }
    m_cvSend.notify_all();
}

bool CTarvelDevice::SendQueued(FlushRun& run, QueuedDocument& doc) {
    char* pDeviceIp = run.strDevIp.data();  // the sender takes the address writable; it only reads it
    if (doc.plan.pGeneration == &kGenerationV6) return SendTextToLedByNetV6(pDeviceIp, doc.lines, doc.plan.stScreen);
    return SendTextToLedByNetV5(pDeviceIp, doc.lines, doc.plan.stScreen);
}

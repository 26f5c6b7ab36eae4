// The flush thread: drains the display queue to the screen, oldest first,
// through the sender of the screen's protocol generation, and sleeps while the
// queue is empty until a document is queued or the device disconnects.
#include "Tarvel/TarvelDevice.h"
#include "utils/log.h"

VXPR_VOIDPTR CTarvelDevice::FlushLedThread(VXPR_VOIDPTR pThreadParam) {
    CTarvelDevice* pDevice = static_cast<CTarvelDevice*>(pThreadParam);
    if (pDevice != nullptr) pDevice->FlushLedThreadproc();
    return nullptr;
}

void CTarvelDevice::FlushLedThreadproc() {
    m_bThreadStart = true;
    std::vector<CLineParam> batch;
    for (;;) {
        if (!m_bIsLogin) {
            LOG_INFO("[WARN] Device[%s] flush LED thread is stop.", m_strDevIp.c_str());
            break;
        }
        bool bHasBatch = false;
        try {
            bHasBatch = PopVector(batch);
            if (bHasBatch) {
                std::string protoType;
                {
                    VXPR_Guard guard(&m_lockShowConfig);
                    protoType = m_strProtoType;
                }
                // A batch that does not reach the screen is neither retried nor queued again.
                if (protoType == TARVEL_PROTO_V6) {
                    SendTextToLedByNetV6(const_cast<char*>(m_strDevIp.c_str()), batch);
                } else {
                    SendTextToLedByNetV5(const_cast<char*>(m_strDevIp.c_str()), batch);
                }
                batch.clear();
            }
        } catch (...) {
            // Out of memory anywhere in a batch, its layout or its protocol
            // type's copy: drop it and go on with the next.
            LOG_ERROR("Device[%s] batch dropped: out of memory.", m_strDevIp.c_str());
            batch.clear();
        }
        // An empty queue: sleep until a document is queued or the device disconnects.
        if (!bHasBatch) WaitForQueue();
        if (!m_bThreadStart) break;
    }
    LOG_INFO("Device[%s] Flush led thread end.", m_strDevIp.c_str());
}

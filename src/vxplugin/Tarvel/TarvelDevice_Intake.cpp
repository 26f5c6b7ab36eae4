// SetRemoteConfig: the host hands the device a configuration document; its
// lines go to the back of the display queue and the call returns at once.
//
// The document is parsed under m_lockShowConfig so that the flush thread never
// sees it half applied. A rejected document makes the device reread its
// protocol type from the local file, still under the lock, and returns -1.
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "plugin/plugin_error.h"
#include "utils/log.h"
#include "utils/log_lines.h"

DEV_INT CTarvelDevice::SetRemoteConfig(DEV_CHAR* szPhysicalId, DEV_STR szConfigXml, DEV_UINT nInBufferSize) {
    (void)szPhysicalId;
    if (szConfigXml == nullptr) {
        char szNote[256] = {0};
        snprintf(szNote, sizeof(szNote), "xml:%s", "null");
        LOG_ERRCODE_DETAIL(DEV_ERR_PARAM_FORMAT, szNote);
        return DEV_ERR_PARAM_FORMAT;
    }

    try {
        // A buffer size above 0 bounds the document: the bytes before the
        // first NUL within that many, and nothing beyond. The text is read
        // where the host keeps it.
        const size_t uiLength = nInBufferSize > 0 ? strnlen(szConfigXml, nInBufferSize) : strlen(szConfigXml);
        const int iShown = uiLength > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(uiLength);
        const std::string strDevIp = GetDeviceIP();  // Connect may be changing it
        LOG_INFO(LOGLINE_RECEIVED, strDevIp.c_str(), iShown, szConfigXml);

        QueuedDocument doc;
        VXPR_Guard guard(&m_lockShowConfig);
        if (ParseConfig(szConfigXml, uiLength, doc) != 0) {
            LoadLocalXmlInfo();
            LOG_ERROR(LOGLINE_PARSE_FAILED, iShown, szConfigXml);
            return -1;  // the guard releases the lock; the partial list is dropped with doc
        }
        guard.Release();

        // PushVector takes the lock again; a document without lines is not queued.
        if (!doc.lines.empty()) PushVector(std::move(doc));

        VXPR_Guard sizeGuard(&m_lockShowConfig);
        const int iQueued = static_cast<int>(m_vvlp.size());
        sizeGuard.Release();
        LOG_INFO(LOGLINE_QUEUED, strDevIp.c_str(), static_cast<int>(m_vlp.size()), iQueued);
        return 0;
    } catch (const std::exception& e) {
        // Out of memory anywhere in the intake: the document is refused and
        // nothing of it is queued. (When the queue's copy is what fails, the
        // document's screen size and type are already applied.)
        LOG_ERROR(LOGLINE_INTAKE_FAILED, GetDeviceIP().c_str(), e.what());
    }
    return -1;
}

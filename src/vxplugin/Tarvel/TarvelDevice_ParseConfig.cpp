// The device's reading of a configuration document (DocumentParser.h): an
// accepted document sets the device's screen size and protocol type and
// gives its lines with their frame plan; a rejected one changes nothing,
// leaves the caller's list untouched and returns one of the two document
// codes.
#include <cstring>
#include <utility>

#include "Tarvel/DocumentParser.h"
#include "Tarvel/TarvelDevice.h"
#include "plugin/plugin_error.h"

VXPR_INT32 CTarvelDevice::ParseConfig(char* szConfigXml, std::vector<CLineParam>& vlp) {
    QueuedDocument doc;
    const VXPR_INT32 iRet = ParseConfig(szConfigXml, szConfigXml != nullptr ? strlen(szConfigXml) : 0, doc);
    if (iRet == 0) vlp.swap(doc.lines);
    return iRet;
}

VXPR_INT32 CTarvelDevice::ParseConfig(const char* text, size_t len, QueuedDocument& queued) {
    VXPR_INT32 iRet = DocumentCode::kValue;
    if (text != nullptr) {
        // The document is applied only once it is whole, so an allocation
        // failure on the way (it leaves as std::bad_alloc) changes nothing.
        // The reading's blocks are the device's, kept from one document to
        // the next; the lines are the document's own, for the queue.
        DocRecord doc;
        iRet = ReadDocument(text, len, m_strDevIp.c_str(), nullptr, doc, m_intakeRoom);
        if (iRet == 0) {
            m_iWidth = doc.iWidth;
            m_iHeight = doc.iHeight;
            m_strProtoType.swap(doc.strProtoType);
            queued.plan.pGeneration = doc.pGeneration;
            queued.plan.stScreen = Layout::ScreenSize{doc.iWidth, doc.iHeight};
            // A document without any text empties the list.
            queued.lines.clear();
            if (doc.bAnyText) queued.lines.swap(doc.lines);
            return 0;
        }
    }
    LOG_ERRCODE_AS("ParseConfig", iRet);
    return iRet;
}

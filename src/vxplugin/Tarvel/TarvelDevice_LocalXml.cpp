// LoadLocalXmlInfo: the protocol type from the optional local file
// ".//LEDTypeConfig.xml", relative to the host's working directory.
//
// The text of the root's first "ProtoType" child replaces m_strProtoType; a
// missing or unreadable file, or an empty or missing element, keeps it.
// The file is only read, never written. An allocation failure leaves as
// std::bad_alloc, the type as it was.
#include <string>

#include <tinyxml.h>

#include "Tarvel/TarvelDevice.h"
#include "utils/log.h"

namespace {
const char* const kLocalXmlPath = ".//LEDTypeConfig.xml";
}

void CTarvelDevice::LoadLocalXmlInfo() {
    TiXmlDocument doc;
    // A load failure leaves the document without a root and is seen as such.
    doc.LoadFile(kLocalXmlPath);
    const TiXmlElement* pRoot = doc.RootElement();
    const TiXmlElement* pProto = pRoot != nullptr ? pRoot->FirstChildElement("ProtoType") : nullptr;
    const char* szProto = pProto != nullptr ? pProto->GetText() : nullptr;
    if (szProto != nullptr && *szProto != '\0') m_strProtoType = szProto;

    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    doc.Accept(&printer);
    LOG_INFO("[DEBUG] LoadLocalXmlInfo LEDTypeConfig is[%s] Get m_strProtoType data is[%s]", printer.CStr(),
             m_strProtoType.c_str());
}

// Display configuration document: JSON text (UTF-8) to the device's line list.
//
// The whole text is converted to GB2312 first, so every text that reaches a
// line record is in the screens' encoding. The document is read into a record
// of its own: its screen size, its protocol type and one CLineParam per
// "contents" entry. A document whose lines the sender of its generation could
// never lay out on its screen is refused as well. Only an accepted document
// reaches the device; a rejected one changes nothing, leaves the caller's list
// untouched and returns one of the two document codes below.
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "Tarvel/FrameBuilder.h"
#include "Tarvel/FrameLimits.h"
#include "Tarvel/TarvelDevice.h"
#include "plugin/plugin_error.h"
#include "string/utf8coder.h"
#include "utils/log.h"

namespace {

// Empty or unparseable text, or an integer key that is missing or not an integer.
const VXPR_INT32 kDocErrValue = 0x04335385;
// Root or "params" not an object, a text key or "contents" missing or of the
// wrong type, or any holder (object or array) of the wrong kind.
const VXPR_INT32 kDocErrStructure = 0x04335017;

// Highest column a text field may name: nothing placed beyond could ever
// reach the screen. Capping it here also keeps a hostile column number from
// building a line of billions of commas.
const int kMaxColumn = FrameLimits::kMaxColumn;

// Nesting depth the JSON reader accepts; deeper documents are refused instead
// of recursing further.
const int kMaxNesting = 1000;

// The member of a holder that is an object or null; null when absent.
const Json::Value& Member(const Json::Value& holder, const char* key) {
    return holder.isObject() ? holder[key] : Json::Value::nullSingleton();
}

// An optional integer: missing or null reads as 0, anything but an integer is refused.
bool ReadInt(const Json::Value& holder, const char* key, int& out) {
    const Json::Value& v = Member(holder, key);
    if (v.isNull()) {
        out = 0;
        return true;
    }
    if (!v.isInt()) return false;
    out = v.asInt();
    return true;
}

// An optional object holding more keys: missing or null reads as an empty
// holder (null), anything but an object is refused.
bool ReadHolder(const Json::Value& holder, const char* key, const Json::Value*& out) {
    const Json::Value& v = Member(holder, key);
    if (!v.isNull() && !v.isObject()) return false;
    out = &v;
    return true;
}

// An optional array: missing or null reads as no elements (null), anything but
// an array is refused.
bool ReadList(const Json::Value& holder, const char* key, const Json::Value*& out) {
    const Json::Value& v = Member(holder, key);
    if (!v.isNull() && !v.isArray()) return false;
    out = &v;
    return true;
}

// Red, green and blue of a "color" holder.
bool ReadColour(const Json::Value& color, int& red, int& green, int& blue) {
    return ReadInt(color, "red", red) && ReadInt(color, "green", green) && ReadInt(color, "blue", blue);
}

// One element of "tagTexts" or "customTexts": an object with an integer
// "column" in 1..kMaxColumn and a string under textKey.
VXPR_INT32 ReadField(const Json::Value& field, const char* textKey, int& column, std::string& text) {
    if (!field.isObject()) return kDocErrValue;
    const Json::Value& col = field["column"];
    if (!col.isInt()) return kDocErrValue;
    column = col.asInt();
    if (column < 1 || column > kMaxColumn) return kDocErrValue;
    const Json::Value& txt = field[textKey];
    if (!txt.isString()) return kDocErrStructure;
    text = txt.asString();
    return 0;
}

// The fields of columns 1 up to the highest one, joined with ","; a column
// without a field contributes an empty field.
std::string JoinColumns(const std::map<int, std::string>& mapTagText) {
    std::string strSec;
    if (mapTagText.empty()) return strSec;
    const int iLast = mapTagText.rbegin()->first;
    for (int k = 1; k <= iLast; ++k) {
        std::map<int, std::string>::const_iterator it = mapTagText.find(k);
        if (it != mapTagText.end()) strSec += it->second;
        if (k < iLast) strSec += ',';
    }
    return strSec;
}

// Defaults of the document that every line may fall back to.
struct DocDefaults {
    int iOutHexColor;
    int iOutshowMode;
    bool bV6;
};

// One "contents" entry to one line record. Logs under the parser's name.
VXPR_INT32 ParseLine(const Json::Value& entry, const std::string& strDevIp, const DocDefaults& defaults,
                     CLineParam& line) {
    if (!entry.isObject()) return kDocErrStructure;
    const Json::Value* pTrigger = nullptr;
    if (!ReadHolder(entry, "triggerShow", pTrigger)) return kDocErrStructure;
    const Json::Value& trigger = *pTrigger;

    std::map<int, std::string> mapTagText;
    const Json::Value* pList = nullptr;
    if (!ReadList(trigger, "tagTexts", pList)) return kDocErrStructure;
    for (Json::ArrayIndex j = 0; pList->isArray() && j < pList->size(); ++j) {
        int iColumn = 0;
        std::string strText;
        VXPR_INT32 iRet = ReadField((*pList)[j], "tagText", iColumn, strText);
        if (iRet != 0) return iRet;
        mapTagText.insert(std::make_pair(iColumn, strText));  // the first text of a column wins
    }
    if (!ReadList(trigger, "customTexts", pList)) return kDocErrStructure;
    for (Json::ArrayIndex j = 0; pList->isArray() && j < pList->size(); ++j) {
        int iColumn = 0;
        VXPR_INT32 iRet = ReadField((*pList)[j], "customText", iColumn, line.m_strSecTest);
        if (iRet != 0) return iRet;
        if (line.m_strSecTest.empty()) line.m_strSecTest = " ";
        // Tag texts are already in, so they win over a custom text of the same column.
        mapTagText.insert(std::make_pair(iColumn, line.m_strSecTest));
    }

    line.m_strSec = JoinColumns(mapTagText);
    mapTagText.clear();
    line.m_strDisContent = line.m_strSec;
    LOG_INFO_AS("ParseConfig", "Zemble Device[%s] current show text is [%s][%s]", strDevIp.c_str(),
                line.m_strSec.c_str(), line.m_strDisContent.c_str());

    const Json::Value* pFont = nullptr;
    const Json::Value* pColor = nullptr;
    const Json::Value* pShow = nullptr;
    int red = 0, green = 0, blue = 0, iShowMode = 0, iHorAlign = 0;
    if (!ReadHolder(trigger, "fontConfig", pFont) || !ReadHolder(*pFont, "color", pColor)) return kDocErrStructure;
    if (!ReadColour(*pColor, red, green, blue)) return kDocErrValue;
    if (!ReadHolder(trigger, "showConfig", pShow)) return kDocErrStructure;
    if (!ReadInt(*pShow, "showMode", iShowMode) || !ReadInt(*pShow, "horAlign", iHorAlign)) return kDocErrValue;
    line.m_iDispIn = static_cast<VXPR_UINT8>(iShowMode & 0xFF);
    line.m_iCenterStyle = static_cast<VXPR_UINT8>(iHorAlign & 0xFF);
    LOG_INFO_AS("ParseConfig", "m_iCenterStyle is %d", static_cast<int>(line.m_iCenterStyle));

    int iSize = 0;
    if (!ReadInt(*pFont, "size", iSize)) return kDocErrValue;
    line.m_iSecFontColor = static_cast<VXPR_UINT32>(CTarvelDevice::ColorSelect(red, green, blue));
    line.m_iSecFontSize = static_cast<VXPR_UINT32>(iSize);
    if (line.m_iSecFontColor == FontColor_NO) line.m_iSecFontColor = static_cast<VXPR_UINT32>(defaults.iOutHexColor);

    const Json::Value* pArea = nullptr;
    if (!ReadHolder(trigger, "textArea", pArea)) return kDocErrStructure;
    if (!ReadInt(*pArea, "x", line.stArea.iXBegin) || !ReadInt(*pArea, "y", line.stArea.iYBegin) ||
        !ReadInt(*pArea, "regionWidth", line.stArea.iLength) || !ReadInt(*pArea, "regionHeight", line.stArea.iHeight)) {
        return kDocErrValue;
    }
    LOG_INFO_AS("ParseConfig", "Device[%s] parse current Area[%d,%d]-[%d-%d]", strDevIp.c_str(), line.stArea.iXBegin,
                line.stArea.iYBegin, line.stArea.iLength, line.stArea.iHeight);

    if (line.m_iDispIn == 0) line.m_iDispIn = static_cast<VXPR_UINT8>(defaults.iOutshowMode & 0xFF);
    line.m_iDispIn = defaults.bV6 ? CTarvelDevice::ConverttoTRShowMode(line.m_iDispIn)
                                  : CTarvelDevice::ConverttoTRShowModeT1(line.m_iDispIn);
    return 0;
}

// The document text converted from UTF-8 to GB2312, up to its first zero byte:
// a character without a GB2312 code ends the text there. The converter reads
// no byte past the length it is given, so it works on the caller's text. A
// document of usual size is converted on the stack; a larger one takes one
// block from the heap.
class GB2312Text {
public:
    explicit GB2312Text(const char* szText) {
        const size_t len = strlen(szText);
        if (len == 0 || len >= static_cast<size_t>(INT_MAX)) return;
        unsigned char* pOut = m_aui8Stack;
        if (len + 1 > sizeof m_aui8Stack) {
            m_vHeap.resize(len + 1);
            pOut = m_vHeap.data();
        }
        UTF_8ToGB2312(pOut, static_cast<int>(len + 1), reinterpret_cast<unsigned char*>(const_cast<char*>(szText)),
                      static_cast<int>(len));
        m_pszText = reinterpret_cast<const char*>(pOut);
        m_uiSize = strlen(m_pszText);
    }
    GB2312Text(const GB2312Text&) = delete;
    GB2312Text& operator=(const GB2312Text&) = delete;

    const char* Data() const { return m_pszText; }
    size_t Size() const { return m_uiSize; }

private:
    unsigned char m_aui8Stack[4096];
    std::vector<unsigned char> m_vHeap;
    const char* m_pszText = "";
    size_t m_uiSize = 0;
};

// The reader settings, made once: a builder holds its settings in a JSON value
// of its own, and filling one for every document cost as much as a tenth of
// the parse. Making a reader only reads the settings, so threads may share them.
const Json::CharReaderBuilder& ReaderSettings() {
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder b;
        b["collectComments"] = false;
        b["stackLimit"] = kMaxNesting;
        return b;
    }();
    return builder;
}

// Parses text into root; false for text that is no JSON or nests too deeply.
bool ReadJson(const GB2312Text& text, Json::Value& root) {
    std::unique_ptr<Json::CharReader> reader(ReaderSettings().newCharReader());
    std::string strErrs;
    try {
        return reader->parse(text.Data(), text.Data() + text.Size(), &root, &strErrs);
    } catch (const Json::Exception&) {
        return false;  // nesting limit
    }
}

// What one document says, before it reaches the device.
struct DocRecord {
    VXPR_INT32 iWidth = 0;
    VXPR_INT32 iHeight = 0;
    std::string strProtoType;
    std::vector<CLineParam> lines;  // one record per "contents" entry
};

// The whole document into doc; 0 or a document code. Log lines name strDevIp.
VXPR_INT32 ParseDocument(const char* szConfigXml, const std::string& strDevIp, DocRecord& doc) {
    const GB2312Text text(szConfigXml);
    Json::Value parsed;
    if (text.Size() == 0 || !ReadJson(text, parsed)) return kDocErrValue;
    const Json::Value& root = parsed;

    if (!root.isObject()) return kDocErrStructure;
    const Json::Value& params = root["params"];
    if (!params.isObject()) return kDocErrStructure;

    const Json::Value& width = params["width"];
    if (!width.isInt()) return kDocErrValue;
    doc.iWidth = width.asInt();
    const Json::Value& height = params["height"];
    if (!height.isInt()) return kDocErrValue;
    doc.iHeight = height.asInt();
    const Json::Value& treaty = params["treatyTypeId"];
    if (!treaty.isString()) return kDocErrStructure;
    doc.strProtoType = treaty.asString();

    const Json::Value* pFont = nullptr;
    const Json::Value* pColor = nullptr;
    const Json::Value* pShow = nullptr;
    int red = 0, green = 0, blue = 0, iHorAlign = 0;
    DocDefaults defaults = {0, 0, doc.strProtoType == TARVEL_PROTO_V6};
    if (!ReadHolder(params, "fontConfig", pFont) || !ReadHolder(*pFont, "color", pColor)) return kDocErrStructure;
    if (!ReadColour(*pColor, red, green, blue)) return kDocErrValue;
    if (!ReadHolder(params, "showConfig", pShow)) return kDocErrStructure;
    if (!ReadInt(*pShow, "showMode", defaults.iOutshowMode)) return kDocErrValue;
    if (!ReadInt(*pShow, "horAlign", iHorAlign)) return kDocErrValue;  // read, no effect
    defaults.iOutHexColor = CTarvelDevice::ColorSelect(red, green, blue);

    const Json::Value& contents = params["contents"];
    if (!contents.isArray()) return kDocErrStructure;
    for (Json::ArrayIndex i = 0; i < contents.size(); ++i) {
        CLineParam line;
        VXPR_INT32 iRet = ParseLine(contents[i], strDevIp, defaults, line);
        if (iRet != 0) return iRet;
        doc.lines.push_back(std::move(line));
    }
    return 0;
}

bool HasText(const std::vector<CLineParam>& lines) {
    for (const CLineParam& line : lines) {
        if (!line.m_strSec.empty()) return true;
    }
    return false;
}

// True when the sender of the document's generation could lay its lines out on
// the document's own screen. Only the reason for a refusal is logged.
bool CanBeSent(const DocRecord& doc, const std::string& strDevIp) {
    const FrameBuilder::ScreenGeometry screen = {doc.iWidth, doc.iHeight, strDevIp.c_str()};
    return FrameBuilder::CanBuild(GenerationFor(doc.strProtoType), screen, doc.lines);
}

}  // namespace

VXPR_INT32 CTarvelDevice::ParseConfig(char* szConfigXml, std::vector<CLineParam>& vlp) {
    VXPR_INT32 iRet = kDocErrValue;
    if (szConfigXml != nullptr) {
        // The document is applied only once it is whole, so an allocation
        // failure on the way (it leaves as std::bad_alloc) changes nothing.
        DocRecord doc;
        iRet = ParseDocument(szConfigXml, m_strDevIp, doc);
        // A document without any text is accepted and queues nothing, so
        // there is nothing of it to lay out.
        const bool bAnyText = iRet == 0 && HasText(doc.lines);
        if (bAnyText && !CanBeSent(doc, m_strDevIp)) iRet = kDocErrValue;
        if (iRet == 0) {
            m_iWidth = doc.iWidth;
            m_iHeight = doc.iHeight;
            m_strProtoType.swap(doc.strProtoType);
            if (bAnyText) {
                vlp.swap(doc.lines);
            } else {
                vlp.clear();  // a document without any text empties the list
            }
            return 0;
        }
    }
    LOG_ERRCODE(iRet);
    return iRet;
}

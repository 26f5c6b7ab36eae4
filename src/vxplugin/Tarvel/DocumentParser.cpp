// Display configuration document: JSON text to a record of its screen, its
// protocol type and its lines, and the check that the lines can be sent.
//
// Keys are read in a fixed order and the first key that is wrong refuses the
// document with one of two codes. Every key looked up, every refusal and
// every value that falls back is told to the observer, if there is one.
#include "Tarvel/DocumentParser.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Tarvel/DocumentText.h"
#include "Tarvel/FrameBuilder.h"
#include "Tarvel/FrameLimits.h"
#include "Tarvel/LineMapping.h"
#include "utils/log.h"
#include "utils/log_lines.h"

namespace {

using DocumentReport::Kind;
using DocumentReport::ModeRead;
using DocumentReport::Observer;
using DocumentReport::Path;
using DocumentReport::Refusal;

// Highest column a text field may name: nothing placed beyond could ever
// reach the screen. Capping it here also keeps a hostile column number from
// building a line of billions of commas.
const int kMaxColumn = FrameLimits::kMaxColumn;

// Nesting depth the JSON reader accepts; deeper documents are refused instead
// of recursing further.
const int kMaxNesting = kDocumentMaxNesting;

// The parser's log lines carry the name of the device's operation.
const char kParserName[] = "ParseConfig";

// The texts of the first uiColumns columns of room, sorted by column: the
// fields of columns 1 up to the highest one, joined with "," into strSec; a
// column without a field contributes an empty field. The joined text is made
// in one block of its length.
void JoinColumns(DocumentRoom& room, std::string& strSec) {
    strSec.clear();
    if (room.uiColumns == 0) return;
    const std::vector<DocumentRoom::ColumnText>::iterator first = room.vColumns.begin();
    const std::vector<DocumentRoom::ColumnText>::iterator last = first + static_cast<std::ptrdiff_t>(room.uiColumns);
    std::sort(first, last, [](const DocumentRoom::ColumnText& a, const DocumentRoom::ColumnText& b) {
        return a.iColumn < b.iColumn;
    });
    const int iLast = (last - 1)->iColumn;
    size_t uiLength = static_cast<size_t>(iLast - 1);
    for (std::vector<DocumentRoom::ColumnText>::iterator it = first; it != last; ++it) uiLength += it->strText.size();
    strSec.reserve(uiLength);
    std::vector<DocumentRoom::ColumnText>::iterator it = first;
    for (int k = 1; k <= iLast; ++k) {
        if (it != last && it->iColumn == k) {
            strSec += it->strText;
            ++it;
        }
        if (k < iLast) strSec += ',';
    }
}

// Where the next column's text is read into: the text of column uiColumns of room.
std::string& NextColumnText(DocumentRoom& room) {
    if (room.uiColumns == room.vColumns.size()) room.vColumns.push_back(DocumentRoom::ColumnText{0, std::string()});
    return room.vColumns[room.uiColumns].strText;
}

// Keeps the text read into NextColumnText for iColumn, unless a text of that
// column is kept already; pCopy, if given, is the text instead. True when kept.
bool KeepColumn(DocumentRoom& room, int iColumn, const std::string* pCopy) {
    for (size_t k = 0; k < room.uiColumns; ++k) {
        if (room.vColumns[k].iColumn == iColumn) return false;
    }
    std::string& strText = NextColumnText(room);
    if (pCopy != nullptr) strText.assign(*pCopy);
    room.vColumns[room.uiColumns].iColumn = iColumn;
    ++room.uiColumns;
    return true;
}

// Defaults of the document that every line may fall back to.
struct DocDefaults {
    int iOutHexColor = 0;
    int iOutshowMode = 0;
    const Generation* pGeneration = &kGenerationV5;
};

// The colour of "fontConfig" and the modes of "showConfig" that the document
// and each of its lines give, with the places they are read from. The places
// point at each other: the record stays where it is made.
struct StyleRead {
    explicit StyleRead(const Path& at)
        : fontAt(at.Key("fontConfig")),
          colorAt(fontAt.Key("color")),
          showAt(at.Key("showConfig")),
          showModeAt(showAt.Key("showMode")),
          horAlignAt(showAt.Key("horAlign")) {}
    StyleRead(const StyleRead&) = delete;
    StyleRead& operator=(const StyleRead&) = delete;

    const Path fontAt, colorAt, showAt, showModeAt, horAlignAt;
    const Json::Value* pFont = nullptr;
    const Json::Value* pColor = nullptr;
    const Json::Value* pShow = nullptr;
    int red = 0, green = 0, blue = 0, iShowMode = 0, iHorAlign = 0;
    bool bShowGiven = false, bAlignGiven = false;
};

// Where the field that holds a column came from, to name it when another
// field asks for the same column.
struct FieldPlace {
    const char* pszList;
    size_t uiIndex;
};

class Reader {
public:
    Reader(const char* pszDevIp, Observer* pObserver, DocumentRoom& room)
        : m_pszDevIp(pszDevIp != nullptr ? pszDevIp : ""),
          m_room(room),
          m_pObserver(pObserver),
          m_bEverything(pObserver != nullptr && pObserver->WantsEverything()) {}

    // The whole document into doc; 0 or the code of the first refusal.
    VXPR_INT32 Document(const DocumentText& text, DocRecord& doc);

private:
    // A refusal: the first one gives the document's code. True when reading goes on.
    bool Refuse(VXPR_INT32 iCode, const Path& at, Refusal why, Kind wanted) {
        if (m_iCode == 0) m_iCode = iCode;
        ++m_uiRefusals;
        if (m_pObserver != nullptr) m_pObserver->Refused(at, DocumentReport::RefusedKey{iCode, why, wanted});
        return m_bEverything;
    }
    // The member of a holder that is an object, or null (also for a holder
    // that is null or of another kind).
    const Json::Value& Member(const Json::Value& holder, const Path& at) {
        if (m_pObserver != nullptr) m_pObserver->KeyRead(at);
        return holder.isObject() ? holder[at.pszKey] : Json::Value::nullSingleton();
    }
    static Refusal WhyNot(const Json::Value& holder, const char* key) {
        return holder.isObject() && holder.isMember(key) ? Refusal::WrongKind : Refusal::Missing;
    }
    // An optional integer: missing or null reads as 0, anything but an
    // integer refuses the document (and reads as 0 for an observer that reads
    // on). False when reading stops.
    bool Int(const Json::Value& holder, const Path& at, int& out, bool* pGiven = nullptr);
    // An optional object or array: missing or null reads as an empty holder
    // (null); another kind refuses the document, and reads as null for an
    // observer that reads on. False when reading stops.
    bool Holder(const Json::Value& holder, const Path& at, Kind kind, const Json::Value*& out);
    // Red, green and blue of a "color" holder.
    bool Colour(const Json::Value& color, const Path& at, int& red, int& green, int& blue);
    // The colour and the modes under holder, in the order the document's and
    // a line's are read. False when reading stops.
    bool Style(const Json::Value& holder, StyleRead& style);
    // One element of "tagTexts" or "customTexts": an object with an integer
    // "column" in 1..kMaxColumn and a string under textKey. False in ok when
    // the field is refused; the result is false when reading stops.
    bool Field(const Json::Value& field, const Path& at, const char* textKey, int& column, std::string& text, bool& ok);
    // The fields of one list into the line's columns (m_room).
    bool Fields(const Json::Value& trigger, const Path& triggerAt, const char* listKey, const char* textKey,
                std::map<int, FieldPlace>& owners, CLineParam& line);
    // One "contents" entry to one line record. False when reading stops.
    bool Line(const Json::Value& entry, const Path& at, int iLine, const DocDefaults& defaults, CLineParam& line);
    bool ReadJson(const DocumentText& text, Json::Value& root, Refusal& why);

    const char* m_pszDevIp;
    DocumentRoom& m_room;
    Observer* m_pObserver;
    bool m_bEverything;
    VXPR_INT32 m_iCode = 0;
    size_t m_uiRefusals = 0;
};

bool Reader::Int(const Json::Value& holder, const Path& at, int& out, bool* pGiven) {
    const Json::Value& v = Member(holder, at);
    out = 0;
    if (pGiven != nullptr) *pGiven = !v.isNull();
    if (v.isNull()) return true;
    if (v.isInt()) {
        out = v.asInt();
        return true;
    }
    return Refuse(DocumentCode::kValue, at, Refusal::WrongKind, Kind::Integer);
}

bool Reader::Holder(const Json::Value& holder, const Path& at, Kind kind, const Json::Value*& out) {
    const Json::Value& v = Member(holder, at);
    out = &v;
    if (v.isNull() || (kind == Kind::Object ? v.isObject() : v.isArray())) return true;
    out = &Json::Value::nullSingleton();
    return Refuse(DocumentCode::kStructure, at, Refusal::WrongKind, kind);
}

bool Reader::Colour(const Json::Value& color, const Path& at, int& red, int& green, int& blue) {
    return Int(color, at.Key("red"), red) && Int(color, at.Key("green"), green) && Int(color, at.Key("blue"), blue);
}

bool Reader::Style(const Json::Value& holder, StyleRead& style) {
    return Holder(holder, style.fontAt, Kind::Object, style.pFont) &&
           Holder(*style.pFont, style.colorAt, Kind::Object, style.pColor) &&
           Colour(*style.pColor, style.colorAt, style.red, style.green, style.blue) &&
           Holder(holder, style.showAt, Kind::Object, style.pShow) &&
           Int(*style.pShow, style.showModeAt, style.iShowMode, &style.bShowGiven) &&
           Int(*style.pShow, style.horAlignAt, style.iHorAlign, &style.bAlignGiven);
}

bool Reader::Field(const Json::Value& field, const Path& at, const char* textKey, int& column, std::string& text,
                   bool& ok) {
    ok = false;
    if (!field.isObject()) return Refuse(DocumentCode::kValue, at, Refusal::WrongKind, Kind::Object);
    const Path columnAt = at.Key("column");
    const Json::Value& col = Member(field, columnAt);
    bool bColumn = false;
    if (!col.isInt()) {
        if (!Refuse(DocumentCode::kValue, columnAt, WhyNot(field, "column"), Kind::Integer)) return false;
    } else {
        column = col.asInt();
        bColumn = column >= 1 && column <= kMaxColumn;
        if (!bColumn && !Refuse(DocumentCode::kValue, columnAt, Refusal::ColumnOutOfRange, Kind::Integer)) {
            return false;
        }
    }
    const Path textAt = at.Key(textKey);
    const Json::Value& txt = Member(field, textAt);
    if (!txt.isString()) return Refuse(DocumentCode::kStructure, textAt, WhyNot(field, textKey), Kind::String);
    // The string's bytes into the room text already has.
    const char* pBegin = nullptr;
    const char* pEnd = nullptr;
    if (txt.getString(&pBegin, &pEnd)) {
        text.assign(pBegin, static_cast<size_t>(pEnd - pBegin));
    } else {
        text.clear();
    }
    ok = bColumn;
    return true;
}

bool Reader::Fields(const Json::Value& trigger, const Path& triggerAt, const char* listKey, const char* textKey,
                    std::map<int, FieldPlace>& owners, CLineParam& line) {
    const bool bCustom = textKey[0] == 'c';
    const Path listAt = triggerAt.Key(listKey);
    const Json::Value* pList = nullptr;
    if (!Holder(trigger, listAt, Kind::Array, pList)) return false;
    for (Json::ArrayIndex j = 0; pList->isArray() && j < pList->size(); ++j) {
        const Path fieldAt = listAt.Element(j);
        int iColumn = 0;
        bool ok = false;
        // A tag text is read where the column's text would be kept.
        if (!Field((*pList)[j], fieldAt, textKey, iColumn, bCustom ? line.m_strSecTest : NextColumnText(m_room), ok)) {
            return false;
        }
        if (!ok) continue;
        if (bCustom && line.m_strSecTest.empty()) line.m_strSecTest = " ";
        // The first text of a column wins; tag texts are read first, so they
        // win over a custom text of the same column.
        const bool bInserted = KeepColumn(m_room, iColumn, bCustom ? &line.m_strSecTest : nullptr);
        if (m_pObserver == nullptr) continue;
        if (bInserted) {
            owners[iColumn] = FieldPlace{listKey, j};
        } else {
            const FieldPlace& owner = owners[iColumn];
            const Path ownerList = triggerAt.Key(owner.pszList);
            m_pObserver->ColumnTaken(fieldAt.Key("column"), ownerList.Element(owner.uiIndex));
        }
    }
    return true;
}

bool Reader::Line(const Json::Value& entry, const Path& at, int iLine, const DocDefaults& defaults, CLineParam& line) {
    if (!entry.isObject()) return Refuse(DocumentCode::kStructure, at, Refusal::WrongKind, Kind::Object);
    const Path triggerAt = at.Key("triggerShow");
    const Json::Value* pTrigger = nullptr;
    if (!Holder(entry, triggerAt, Kind::Object, pTrigger)) return false;
    const Json::Value& trigger = *pTrigger;

    m_room.uiColumns = 0;
    std::map<int, FieldPlace> owners;  // filled for an observer only
    if (!Fields(trigger, triggerAt, "tagTexts", "tagText", owners, line)) return false;
    if (!Fields(trigger, triggerAt, "customTexts", "customText", owners, line)) return false;

    JoinColumns(m_room, line.m_strSec);
    m_room.uiColumns = 0;
    line.m_strDisContent = line.m_strSec;
    LOG_INFO_AS(kParserName, LOGLINE_LINE_TEXT, m_pszDevIp, line.m_strSec.c_str(), line.m_strDisContent.c_str());

    StyleRead style(triggerAt);
    if (!Style(trigger, style)) return false;
    line.m_iDispIn = static_cast<VXPR_UINT8>(style.iShowMode & 0xFF);
    line.m_iCenterStyle = static_cast<VXPR_UINT8>(style.iHorAlign & 0xFF);
    LOG_INFO_AS(kParserName, "m_iCenterStyle is %d", static_cast<int>(line.m_iCenterStyle));

    int iSize = 0;
    if (!Int(*style.pFont, style.fontAt.Key("size"), iSize)) return false;
    const int iColour = LineMapping::ColorSelect(style.red, style.green, style.blue);
    line.m_iSecFontColor = static_cast<VXPR_UINT32>(iColour);
    line.m_iSecFontSize = static_cast<VXPR_UINT32>(iSize);
    if (line.m_iSecFontColor == FontColor_NO) line.m_iSecFontColor = static_cast<VXPR_UINT32>(defaults.iOutHexColor);

    const Path areaAt = triggerAt.Key("textArea");
    const Json::Value* pArea = nullptr;
    if (!Holder(trigger, areaAt, Kind::Object, pArea)) return false;
    if (!Int(*pArea, areaAt.Key("x"), line.stArea.iXBegin) || !Int(*pArea, areaAt.Key("y"), line.stArea.iYBegin) ||
        !Int(*pArea, areaAt.Key("regionWidth"), line.stArea.iLength) ||
        !Int(*pArea, areaAt.Key("regionHeight"), line.stArea.iHeight)) {
        return false;
    }
    LOG_INFO_AS(kParserName, "Device[%s] parse current Area[%d,%d]-[%d-%d]", m_pszDevIp, line.stArea.iXBegin,
                line.stArea.iYBegin, line.stArea.iLength, line.stArea.iHeight);

    const VXPR_UINT8 ui8Mode = line.m_iDispIn;
    if (line.m_iDispIn == 0) line.m_iDispIn = static_cast<VXPR_UINT8>(defaults.iOutshowMode & 0xFF);
    const VXPR_UINT8 ui8Used = line.m_iDispIn;
    line.m_iDispIn = defaults.pGeneration->ShowCode(line.m_iDispIn);

    if (m_pObserver != nullptr) {
        m_pObserver->Colour(style.colorAt,
                            DocumentReport::ColourRead{iLine, style.pColor->isObject(), style.red, style.green,
                                                       style.blue, iColour, static_cast<int>(line.m_iSecFontColor)});
        m_pObserver->ShowMode(style.showModeAt,
                              ModeRead{iLine, style.bShowGiven, style.iShowMode, ui8Mode, ui8Used, line.m_iDispIn});
        m_pObserver->Alignment(style.horAlignAt, ModeRead{iLine, style.bAlignGiven, style.iHorAlign,
                                                          line.m_iCenterStyle, line.m_iCenterStyle, 0});
        m_pObserver->LineRead(iLine, at, line);
    }
    return true;
}

bool Reader::ReadJson(const DocumentText& text, Json::Value& root, Refusal& why) {
    // The room's reader, made once; a parse begins afresh whatever the last one left.
    if (m_room.pReader == nullptr) m_room.pReader.reset(DocumentReaderSettings().newCharReader());
    why = Refusal::NotJson;
    try {
        // Without a place for them, the reader does not format its errors.
        return m_room.pReader->parse(text.Data(), text.Data() + text.Size(), &root, nullptr);
    } catch (const Json::Exception&) {
        why = Refusal::TooDeep;
        return false;
    }
}

VXPR_INT32 Reader::Document(const DocumentText& text, DocRecord& doc) {
    const Path root = Path::Root();
    Json::Value parsed;
    Refusal why = Refusal::NoText;
    if (text.Size() == 0 || !ReadJson(text, parsed, why)) {
        Refuse(DocumentCode::kValue, root, why, Kind::Object);
        return m_iCode;
    }
    if (!parsed.isObject()) {
        Refuse(DocumentCode::kStructure, root, Refusal::WrongKind, Kind::Object);
        return m_iCode;
    }
    const Path paramsAt = root.Key("params");
    const Json::Value& params = Member(parsed, paramsAt);
    if (!params.isObject()) {
        Refuse(DocumentCode::kStructure, paramsAt, WhyNot(parsed, "params"), Kind::Object);
        return m_iCode;
    }

    // The screen: both sides required integers.
    doc.bScreenRead = true;
    for (VXPR_INT32* pSide : {&doc.iWidth, &doc.iHeight}) {
        const char* key = pSide == &doc.iWidth ? "width" : "height";
        const Path sideAt = paramsAt.Key(key);
        const Json::Value& side = Member(params, sideAt);
        if (side.isInt()) {
            *pSide = side.asInt();
            continue;
        }
        doc.bScreenRead = false;
        if (!Refuse(DocumentCode::kValue, sideAt, WhyNot(params, key), Kind::Integer)) return m_iCode;
    }
    const Path treatyAt = paramsAt.Key("treatyTypeId");
    const Json::Value& treaty = Member(params, treatyAt);
    if (treaty.isString()) {
        doc.strProtoType = treaty.asString();
        doc.bProtocolRead = true;
    } else if (!Refuse(DocumentCode::kStructure, treatyAt, WhyNot(params, "treatyTypeId"), Kind::String)) {
        return m_iCode;
    }
    doc.pGeneration = &GenerationFor(doc.strProtoType);
    if (m_pObserver != nullptr && doc.bProtocolRead)
        m_pObserver->Protocol(treatyAt, doc.strProtoType, *doc.pGeneration);

    DocDefaults defaults;
    defaults.pGeneration = doc.pGeneration;
    StyleRead style(paramsAt);
    if (!Style(params, style)) return m_iCode;  // the document's horAlign is read and has no effect
    defaults.iOutshowMode = style.iShowMode;
    defaults.iOutHexColor = LineMapping::ColorSelect(style.red, style.green, style.blue);
    if (m_pObserver != nullptr) {
        const VXPR_UINT8 ui8Mode = static_cast<VXPR_UINT8>(defaults.iOutshowMode & 0xFF);
        m_pObserver->Colour(style.colorAt,
                            DocumentReport::ColourRead{-1, style.pColor->isObject(), style.red, style.green, style.blue,
                                                       defaults.iOutHexColor, defaults.iOutHexColor});
        m_pObserver->ShowMode(style.showModeAt, ModeRead{-1, style.bShowGiven, defaults.iOutshowMode, ui8Mode, ui8Mode,
                                                         doc.pGeneration->ShowCode(ui8Mode)});
        const VXPR_UINT8 ui8Align = static_cast<VXPR_UINT8>(style.iHorAlign & 0xFF);
        m_pObserver->Alignment(style.horAlignAt,
                               ModeRead{-1, style.bAlignGiven, style.iHorAlign, ui8Align, ui8Align, 0});
    }

    const Path contentsAt = paramsAt.Key("contents");
    const Json::Value& contents = Member(params, contentsAt);
    if (!contents.isArray()) {
        Refuse(DocumentCode::kStructure, contentsAt, WhyNot(params, "contents"), Kind::Array);
        return m_iCode;
    }
    // One block for the records, each read where it stays.
    doc.lines.reserve(doc.lines.size() + contents.size());
    for (Json::ArrayIndex i = 0; i < contents.size(); ++i) {
        doc.lines.emplace_back();
        const size_t uiRefusalsBefore = m_uiRefusals;
        if (!Line(contents[i], contentsAt.Element(i), static_cast<int>(i), defaults, doc.lines.back())) {
            doc.lines.pop_back();
            return m_iCode;
        }
        if (m_bEverything) doc.vLineRefused.push_back(m_uiRefusals != uiRefusalsBefore);
    }
    return m_iCode;
}

bool HasText(const std::vector<CLineParam>& lines) {
    for (const CLineParam& line : lines) {
        if (!line.m_strSec.empty()) return true;
    }
    return false;
}

}  // namespace

DocumentRoom::DocumentRoom() = default;
DocumentRoom::~DocumentRoom() = default;

void DocumentRoom::Trim() noexcept {
    text.Trim();
    // A text far beyond a line's usual one is not kept, nor room for more
    // columns than a few lines have.
    for (ColumnText& c : vColumns) {
        if (c.strText.capacity() > 4096) std::string().swap(c.strText);
    }
    if (vColumns.size() > 64) std::vector<ColumnText>().swap(vColumns);
    uiColumns = 0;
}

const Json::CharReaderBuilder& DocumentReaderSettings() {
    // A builder holds its settings in a JSON value of its own, and filling one
    // for every document cost as much as a tenth of the parse. Making a reader
    // only reads the settings, so threads may share them.
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder b;
        b["collectComments"] = false;
        b["stackLimit"] = kMaxNesting;
        return b;
    }();
    return builder;
}

namespace {

// What the plugin's own intake, which watches nothing else, writes of where
// the conversion to GB2312 ends the document: the first character without a
// code. A zero byte, which ends the text too, is no such character.
class CutLog : public Observer {
public:
    CutLog(const char* text, size_t len, const char* pszDevIp)
        : m_text(text), m_len(len), m_pszDevIp(pszDevIp != nullptr ? pszDevIp : "") {}
    void Cut(const DocumentReport::TextCut& cut) override {
        if (cut.bZeroByte || cut.uiOffset >= m_len) return;
        char szWhat[64];
        const char* p = m_text + cut.uiOffset;
        const size_t uiHere = std::min(cut.uiLength, m_len - cut.uiOffset);
        if (cut.lCodePoint >= 0) {
            snprintf(szWhat, sizeof szWhat, "U+%04lX has no GB2312 code", static_cast<unsigned long>(cut.lCodePoint));
        } else if (cut.bEscape && uiHere == 6) {
            // "\uD800": a lone surrogate.
            char szDigits[5] = {p[2], p[3], p[4], p[5], '\0'};
            snprintf(szWhat, sizeof szWhat, "escape of U+%04lX, which is no character", strtoul(szDigits, nullptr, 16));
        } else {
            // The bytes as they stand, at most four of them.
            const size_t uiShown = std::min<size_t>(uiHere, 4);
            int iAt = snprintf(szWhat, sizeof szWhat, "%s", uiShown == 1 ? "byte" : "bytes");
            for (size_t k = 0; k < uiShown; ++k) {
                iAt += snprintf(szWhat + iAt, sizeof szWhat - static_cast<size_t>(iAt), " %02X",
                                static_cast<unsigned>(static_cast<unsigned char>(p[k])));
            }
            snprintf(szWhat + iAt, sizeof szWhat - static_cast<size_t>(iAt), "%s",
                     uiShown == 1 ? " is not UTF-8" : " are not UTF-8");
        }
        LOG_INFO_AS(kParserName, LOGLINE_TEXT_CUT, m_pszDevIp, static_cast<int>(cut.uiOffset), szWhat);
    }

private:
    const char* m_text;
    size_t m_len;
    const char* m_pszDevIp;
};

// Passes on the keys looked up, and reads on past every refusal.
class KeysOnly : public Observer {
public:
    explicit KeysOnly(Observer& to) : m_to(to) {}
    bool WantsEverything() const override { return true; }
    void KeyRead(const Path& at) override { m_to.KeyRead(at); }

private:
    Observer& m_to;
};

}  // namespace

void ReadDocumentKeys(Observer& observer) {
    static const char kSkeleton[] =
        "{\"params\":{\"contents\":[{\"triggerShow\":{\"tagTexts\":[{}],\"customTexts\":[{}]}}]}}";
    KeysOnly keys(observer);
    const DocumentText text(kSkeleton, sizeof kSkeleton - 1, nullptr);
    DocRecord doc;
    DocumentRoom room;
    Reader(nullptr, &keys, room).Document(text, doc);
}

VXPR_INT32 ReadDocument(const char* text, size_t len, const char* pszDevIp, Observer* pObserver, DocRecord& doc) {
    DocumentRoom room;
    return ReadDocument(text, len, pszDevIp, pObserver, doc, room);
}

VXPR_INT32 ReadDocument(const char* text, size_t len, const char* pszDevIp, Observer* pObserver, DocRecord& doc,
                        DocumentRoom& room) {
    // Without an observer the text is read as the plugin reads it, and where
    // it ends before its end goes into the log.
    CutLog cutLog(text, len, pszDevIp);
    const DocumentText converted(text, len, pObserver != nullptr ? pObserver : &cutLog, room.text);
    VXPR_INT32 iCode = Reader(pszDevIp, pObserver, room).Document(converted, doc);
    doc.bAnyText = HasText(doc.lines);
    // A document that could never be sent is refused rather than dropped
    // later by the flush thread. An observer that reads on past a refusal
    // sees the lines laid out too, where the screen is known.
    const bool bEverything = pObserver != nullptr && pObserver->WantsEverything();
    const bool bLayOut = iCode == 0 || (bEverything && doc.bScreenRead);
    if (bLayOut && doc.bAnyText) {
        FrameBuilder::Watch watch;
        watch.pObserver = pObserver;
        if (bEverything) watch.pSkip = &doc.vLineRefused;
        const FrameBuilder::ScreenGeometry screen = {doc.iWidth, doc.iHeight, pszDevIp != nullptr ? pszDevIp : ""};
        if (!FrameBuilder::CanBuild(*doc.pGeneration, screen, doc.lines, watch) && iCode == 0) {
            iCode = DocumentCode::kValue;
        }
    }
    room.Trim();
    return iCode;
}

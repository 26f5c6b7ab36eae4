// The display document, read: its screen, its protocol generation and one
// line record per "contents" entry, and whether the sender of that
// generation could lay its lines out on that screen. This is the whole
// intake's decision on a document; the device applies an accepted one and
// queues its lines with its frame plan.
//
// Texts reach the records in GB2312 (DocumentText.h). Nothing here touches a
// device: the plugin and ledctl's check read documents with these same
// functions.
#ifndef TARVEL_DOCUMENT_PARSER_H
#define TARVEL_DOCUMENT_PARSER_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Tarvel/DocumentCode.h"
#include "Tarvel/DocumentObserver.h"
#include "Tarvel/DocumentText.h"
#include "Tarvel/Generation.h"
#include "Tarvel/LedConfigDef.h"

namespace Json {
class CharReader;
class CharReaderBuilder;
}  // namespace Json

// How deep a document may nest; deeper ones are refused (code kValue).
constexpr int kDocumentMaxNesting = 1000;

// What one document says.
struct DocRecord {
    VXPR_INT32 iWidth = 0;
    VXPR_INT32 iHeight = 0;
    std::string strProtoType;
    const Generation* pGeneration = &kGenerationV5;  // the one its protocol type selects
    std::vector<CLineParam> lines;                   // one record per "contents" entry
    bool bAnyText = false;                           // some line carries text: there is something to send
    // For an observer that wants everything, which parts were read without a
    // refusal: the screen, the protocol type, and each line.
    bool bScreenRead = false;
    bool bProtocolRead = false;
    std::vector<bool> vLineRefused;
};

// What a reader of one document after another keeps from one to the next, so
// that a document asks the heap for little more than its JSON tree and its
// own line records: the JSON reader, the blocks of the GB2312 text and the
// texts of a line's columns. Making one takes nothing from the heap; what it
// keeps is made at its first document. One document at a time: a device
// reads with its own under its lock.
class DocumentRoom {
public:
    DocumentRoom();
    ~DocumentRoom();
    DocumentRoom(const DocumentRoom&) = delete;
    DocumentRoom& operator=(const DocumentRoom&) = delete;

    // One column's text of the line being read.
    struct ColumnText {
        int iColumn;
        std::string strText;
    };

    std::unique_ptr<Json::CharReader> pReader;  // made with DocumentReaderSettings(), at the first document
    DocumentText::Room text;
    std::vector<ColumnText> vColumns;  // the first uiColumns of them hold the line's columns
    size_t uiColumns = 0;

    // Gives back blocks larger than a few usual documents.
    void Trim() noexcept;
};

// The settings of the document's JSON reader, made once; threads may share
// them. ledctl's check reads the source text with the same settings.
const Json::CharReaderBuilder& DocumentReaderSettings();

// Reads the document text[0, len) into doc and judges whether its lines can
// be sent: 0, or the code of the first refusal (DocumentCode). Log lines name
// pszDevIp. A document whose lines carry no text is accepted with nothing to
// send. An observer hears every decision on the way (DocumentObserver.h). An
// allocation failure leaves as std::bad_alloc.
VXPR_INT32 ReadDocument(const char* text, size_t len, const char* pszDevIp, DocumentReport::Observer* pObserver,
                        DocRecord& doc);
// The same, read in the blocks room keeps; doc should be as made. What room
// holds after one document is no part of the next one's reading.
VXPR_INT32 ReadDocument(const char* text, size_t len, const char* pszDevIp, DocumentReport::Observer* pObserver,
                        DocRecord& doc, DocumentRoom& room);

// Walks the reader over a document of one line with one field of each kind,
// all of them empty, so that the observer hears every key the parser looks
// up and where: the keys a document can have. Nothing else is told.
void ReadDocumentKeys(DocumentReport::Observer& observer);

#endif

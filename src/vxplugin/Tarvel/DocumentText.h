// A display document's text as the parser reads it, in the screens' encoding.
//
// The host's text is UTF-8. A \u escape of a character beyond ASCII means
// that character, exactly as if it were written as itself: such escapes are
// replaced by the character's UTF-8 bytes before anything else (a surrogate
// pair by its supplementary character; a lone surrogate, which is no
// character, by a byte that is not UTF-8). Escapes of ASCII characters are
// left to the JSON reader. Then the whole text is converted to GB2312, and it
// ends before the first character that has no GB2312 code, and at the first
// zero byte.
#ifndef TARVEL_DOCUMENT_TEXT_H
#define TARVEL_DOCUMENT_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

#include "Tarvel/DocumentObserver.h"

class DocumentText {
public:
    // One stretch of the UTF-8 text that differs from the document as given.
    struct Replaced {
        size_t uiAt;        // where it starts in the UTF-8 text
        size_t uiLength;    // its length there
        size_t uiSourceAt;  // where it was in the document
        size_t uiSourceLength;
        bool bEscape;
    };
    // The blocks a conversion works in: a reader of one document after
    // another keeps them, so that only a document longer than any before asks
    // the heap for more. One text at a time.
    struct Room {
        std::string strUtf8;               // the document with its wide escapes replaced
        std::vector<Replaced> vReplaced;   // where it differs from the document
        std::vector<unsigned char> vHeap;  // the GB2312 text of a document beyond the stack's buffer
        // Gives back blocks larger than a few usual documents.
        void Trim() noexcept;
    };

    // The document text[0, len). An observer is told where the text is cut;
    // one that wants everything is told of every such character, each
    // replaced by blanks so that the rest can be read.
    DocumentText(const char* text, size_t len, DocumentReport::Observer* pObserver);
    // The same, converted in the blocks of room, which must outlive the text.
    DocumentText(const char* text, size_t len, DocumentReport::Observer* pObserver, Room& room);
    DocumentText(const DocumentText&) = delete;
    DocumentText& operator=(const DocumentText&) = delete;

    const char* Data() const { return m_pszText; }
    size_t Size() const { return m_uiSize; }

private:
    void Read(const char* text, size_t len, DocumentReport::Observer* pObserver);
    // The document as UTF-8 with its wide escapes replaced (and, for an
    // observer that wants everything, its zero bytes blanked); false when it
    // is the document itself.
    bool DecodeEscapes(const char* text, size_t len, DocumentReport::Observer* pObserver);
    void Convert(const unsigned char* utf8, size_t len, DocumentReport::Observer* pObserver);
    DocumentReport::TextCut CutAt(size_t uiAt, size_t uiLength, long lCodePoint) const;

    Room m_ownRoom;  // for a text read on its own
    std::string& m_strUtf8;
    std::vector<Replaced>& m_vReplaced;
    std::vector<unsigned char>& m_vHeap;
    unsigned char m_aui8Stack[4096];
    const char* m_pszText = "";
    size_t m_uiSize = 0;
    bool m_bCut = false;  // the conversion ended at a character without a code
};

#endif

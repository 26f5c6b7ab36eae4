#include "Tarvel/DocumentText.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "string/utf8_to_gb2312.h"

namespace {

// A byte that is no UTF-8 anywhere: what a lone surrogate becomes.
const char kNotText = '\xFF';

// The value of the four hexadecimal digits at p, or -1.
long Hex4(const char* p) {
    long v = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = p[k];
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return -1;
        }
        v = v << 4 | d;
    }
    return v;
}

bool IsHighSurrogate(long cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool IsLowSurrogate(long cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

// Blocks above this size are not kept for the next document.
const size_t kKeptBlock = 64 * 1024;

}  // namespace

void DocumentText::Room::Trim() noexcept {
    if (strUtf8.capacity() > kKeptBlock) std::string().swap(strUtf8);
    if (vReplaced.capacity() * sizeof(Replaced) > kKeptBlock) std::vector<Replaced>().swap(vReplaced);
    if (vHeap.capacity() > kKeptBlock) std::vector<unsigned char>().swap(vHeap);
}

DocumentText::DocumentText(const char* text, size_t len, DocumentReport::Observer* pObserver)
    : m_strUtf8(m_ownRoom.strUtf8), m_vReplaced(m_ownRoom.vReplaced), m_vHeap(m_ownRoom.vHeap) {
    Read(text, len, pObserver);
}

DocumentText::DocumentText(const char* text, size_t len, DocumentReport::Observer* pObserver, Room& room)
    : m_strUtf8(room.strUtf8), m_vReplaced(room.vReplaced), m_vHeap(room.vHeap) {
    m_strUtf8.clear();
    m_vReplaced.clear();
    Read(text, len, pObserver);
}

void DocumentText::Read(const char* text, size_t len, DocumentReport::Observer* pObserver) {
    // A text too long to be told in the converter's int is no document.
    if (text == nullptr || len >= static_cast<size_t>(INT_MAX)) return;
    const bool bEverything = pObserver != nullptr && pObserver->WantsEverything();
    size_t uiUsed = len;
    if (!bEverything) {
        // The text ends at the first zero byte.
        const void* pZero = memchr(text, 0, len);
        if (pZero != nullptr) uiUsed = static_cast<size_t>(static_cast<const char*>(pZero) - text);
    }
    const unsigned char* pUtf8 = reinterpret_cast<const unsigned char*>(text);
    size_t uiUtf8 = uiUsed;
    if (DecodeEscapes(text, uiUsed, pObserver)) {
        pUtf8 = reinterpret_cast<const unsigned char*>(m_strUtf8.data());
        uiUtf8 = m_strUtf8.size();
    }
    Convert(pUtf8, uiUtf8, pObserver);
    // A zero byte is the end only when the conversion got that far.
    if (!bEverything && pObserver != nullptr && uiUsed < len && !m_bCut) {
        pObserver->Cut(DocumentReport::TextCut{uiUsed, 1, 0, true, false});
    }
}

bool DocumentText::DecodeEscapes(const char* text, size_t len, DocumentReport::Observer* pObserver) {
    const bool bEverything = pObserver != nullptr && pObserver->WantsEverything();
    size_t uiCopied = 0;  // the document up to here is in m_strUtf8
    size_t i = 0;
    while (i < len) {
        if (bEverything) {
            while (i < len && text[i] != '\\' && text[i] != '\0') ++i;
        } else {
            const void* pSlash = memchr(text + i, '\\', len - i);
            i = pSlash != nullptr ? static_cast<size_t>(static_cast<const char*>(pSlash) - text) : len;
        }
        if (i >= len) break;

        std::string strWith;  // what takes the place of the next uiSourceLength bytes
        size_t uiSourceLength = 0;
        bool bEscape = true;
        if (text[i] == '\0') {
            // Told and blanked, so that the rest can be read.
            pObserver->Cut(DocumentReport::TextCut{i, 1, 0, true, false});
            strWith = " ";
            uiSourceLength = 1;
            bEscape = false;
        } else {
            // A backslash escapes the character after it, whatever it is.
            const long cp = (i + 6 <= len && text[i + 1] == 'u') ? Hex4(text + i + 2) : -1;
            if (cp < 0x80) {
                i += (cp < 0 ? 2 : 6);
                continue;
            }
            uiSourceLength = 6;
            if (IsHighSurrogate(cp) && i + 12 <= len && text[i + 6] == '\\' && text[i + 7] == 'u' &&
                IsLowSurrogate(Hex4(text + i + 8))) {
                const long low = Hex4(text + i + 8);
                gb2312::AppendUtf8(0x10000 + ((static_cast<unsigned long>(cp) - 0xD800) << 10) +
                                       (static_cast<unsigned long>(low) - 0xDC00),
                                   strWith);
                uiSourceLength = 12;
            } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
                strWith = kNotText;
            } else {
                gb2312::AppendUtf8(static_cast<unsigned long>(cp), strWith);
            }
        }
        if (m_vReplaced.empty()) m_strUtf8.reserve(len);
        m_strUtf8.append(text + uiCopied, i - uiCopied);
        m_vReplaced.push_back(Replaced{m_strUtf8.size(), strWith.size(), i, uiSourceLength, bEscape});
        m_strUtf8 += strWith;
        i += uiSourceLength;
        uiCopied = i;
    }
    if (m_vReplaced.empty()) return false;
    m_strUtf8.append(text + uiCopied, len - uiCopied);
    return true;
}

void DocumentText::Convert(const unsigned char* utf8, size_t len, DocumentReport::Observer* pObserver) {
    if (len == 0) return;
    // A document of usual size is converted on the stack; a larger one takes
    // one block from the heap. The output is never longer than the input.
    unsigned char* pOut = m_aui8Stack;
    if (len + 1 > sizeof m_aui8Stack) {
        m_vHeap.resize(len + 1);
        pOut = m_vHeap.data();
    }
    const bool bEverything = pObserver != nullptr && pObserver->WantsEverything();
    m_uiSize = gb2312::FromUtf8(utf8, len, pOut, len + 1, [&](size_t uiAt, size_t uiLength, long cp, uint16_t& pair) {
        m_bCut = true;
        if (pObserver == nullptr) return false;
        pObserver->Cut(CutAt(uiAt, uiLength, cp));
        if (!bEverything) return false;
        pair = 0x2020;  // two blanks
        return true;
    });
    pOut[m_uiSize] = 0x00;
    m_pszText = reinterpret_cast<const char*>(pOut);
}

DocumentReport::TextCut DocumentText::CutAt(size_t uiAt, size_t uiLength, long lCodePoint) const {
    DocumentReport::TextCut cut{uiAt, uiLength, lCodePoint, false, false};
    if (m_vReplaced.empty()) return cut;
    // The last stretch that starts at or before the place.
    std::vector<Replaced>::const_iterator it = std::upper_bound(
        m_vReplaced.begin(), m_vReplaced.end(), uiAt, [](size_t at, const Replaced& r) { return at < r.uiAt; });
    if (it == m_vReplaced.begin()) return cut;
    const Replaced& r = *(it - 1);
    if (uiAt < r.uiAt + r.uiLength) {
        cut.uiOffset = r.uiSourceAt;
        cut.uiLength = r.uiSourceLength;
        cut.bEscape = r.bEscape;
        // A lone surrogate is no character.
        if (r.bEscape && r.uiLength == 1) cut.lCodePoint = -1;
    } else {
        cut.uiOffset = uiAt - (r.uiAt + r.uiLength) + r.uiSourceAt + r.uiSourceLength;
    }
    return cut;
}

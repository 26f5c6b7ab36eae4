// What the plugin's own parser and frame builder report about a document,
// kept for the check: it runs the plugin's core (DocumentParser.h) with this
// observer attached and words what it kept as diagnostics.
#ifndef LEDCTL_CHECK_OBSERVER_H
#define LEDCTL_CHECK_OBSERVER_H

#include <cstddef>
#include <string>
#include <vector>

#include "Tarvel/DocumentObserver.h"

namespace ledctl {

struct Reports {
    struct Refused {
        int code;
        std::string path;
        DocumentReport::Refusal why;
        DocumentReport::Kind wanted;
    };
    struct Mode {
        std::string path;
        DocumentReport::ModeRead read;
    };
    struct Colour {
        std::string path;
        DocumentReport::ColourRead read;
    };
    struct Taken {
        std::string column;
        std::string owner;
    };
    struct Line {
        std::string path;
        CLineParam record;  // as the parser made it
    };
    struct Aligned {
        int line;
        int fromX, toX;
        VXPR_UINT8 style;
    };
    struct Layout {
        int line;
        bool laidOut;                       // false: the line cannot be laid out
        DocumentReport::LayoutFault fault;  // why not
        DocumentReport::LineGeometry geometry;
        std::string text;  // the text that goes into the section (laid out lines)
    };
    struct SectionText {
        int line;
        size_t text, carried;
        bool budget;
    };
    struct SectionRoom {
        int line;
        size_t section, carried, room;
        bool dropped;
    };
    struct Told {
        int line;  // -1: the screen's width, -2 its height
        long long value;
        unsigned told;
    };

    std::vector<Refused> refusals;
    std::vector<DocumentReport::TextCut> cuts;
    bool protocolRead = false;
    std::string protocolPath, protocol, generation;
    std::vector<Colour> colours;
    std::vector<Mode> showModes;
    std::vector<Mode> alignments;
    std::vector<Taken> taken;
    std::vector<Line> lines;  // in document order
    std::vector<Aligned> aligned;
    std::vector<std::pair<int, VXPR_UINT8>> notAligned;  // line, style
    std::vector<Layout> layouts;
    std::vector<SectionText> sectionTexts;
    std::vector<SectionRoom> sectionRooms;
    size_t sectionCount = 0;
    unsigned sectionCountTold = 0;
    std::vector<Told> told;
};

class CheckObserver : public DocumentReport::Observer {
public:
    // everything: read on past refusals; else stop at the first, as the plugin does.
    explicit CheckObserver(bool everything) : m_everything(everything) {}

    const Reports& Kept() const { return m_kept; }

    bool WantsEverything() const override { return m_everything; }
    void Refused(int code, const DocumentReport::Path& at, DocumentReport::Refusal why,
                 DocumentReport::Kind wanted) override;
    void Cut(const DocumentReport::TextCut& cut) override { m_kept.cuts.push_back(cut); }
    void Protocol(const DocumentReport::Path& at, const std::string& type, const Generation& gen) override;
    void Colour(const DocumentReport::Path& at, const DocumentReport::ColourRead& read) override;
    void ShowMode(const DocumentReport::Path& at, const DocumentReport::ModeRead& read) override;
    void Alignment(const DocumentReport::Path& at, const DocumentReport::ModeRead& read) override;
    void ColumnTaken(const DocumentReport::Path& column, const DocumentReport::Path& owner) override;
    void LineRead(int line, const DocumentReport::Path& at, const CLineParam& record) override;
    void Aligned(int line, int fromX, int toX, VXPR_UINT8 style) override;
    void NotAligned(int line, VXPR_UINT8 style) override;
    void CannotLayOut(int line, DocumentReport::LayoutFault fault, const DocumentReport::LineGeometry& g) override;
    void LaidOut(int line, const DocumentReport::LineGeometry& g, const std::string& text) override;
    void SectionText(int line, size_t text, size_t carried, bool budget) override;
    void SectionRoom(int line, size_t section, size_t carried, size_t room, bool dropped) override;
    void SectionCount(size_t lines, unsigned told) override;
    void ScreenSizeTold(int width, int height, unsigned widthTold, unsigned heightTold) override;
    void FontSizeTold(int line, unsigned size, unsigned told) override;

private:
    bool m_everything;
    Reports m_kept;
};

}  // namespace ledctl

#endif

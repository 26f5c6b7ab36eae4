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
        std::string path;
        DocumentReport::RefusedKey key;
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
    struct Placement {
        int line;
        bool laidOut;         // false: the line cannot be laid out
        Layout::Fault fault;  // why not
        Layout::LineGeometry geometry;
        std::string text;  // the text that goes into the section (laid out lines)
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
    std::vector<DocumentReport::AlignedLine> aligned;
    std::vector<DocumentReport::UnalignedLine> notAligned;
    std::vector<Placement> layouts;
    std::vector<DocumentReport::SectionTextFit> sectionTexts;
    std::vector<DocumentReport::SectionRoomFit> sectionRooms;
    DocumentReport::SectionCountField sectionCount{0, 0};
    std::vector<Told> told;
};

class CheckObserver : public DocumentReport::Observer {
public:
    // everything: read on past refusals; else stop at the first, as the plugin does.
    explicit CheckObserver(bool everything) : m_everything(everything) {}

    const Reports& Kept() const { return m_kept; }

    bool WantsEverything() const override { return m_everything; }
    void Refused(const DocumentReport::Path& at, const DocumentReport::RefusedKey& key) override;
    void Cut(const DocumentReport::TextCut& cut) override { m_kept.cuts.push_back(cut); }
    void Protocol(const DocumentReport::Path& at, const std::string& type, const Generation& gen) override;
    void Colour(const DocumentReport::Path& at, const DocumentReport::ColourRead& read) override;
    void ShowMode(const DocumentReport::Path& at, const DocumentReport::ModeRead& read) override;
    void Alignment(const DocumentReport::Path& at, const DocumentReport::ModeRead& read) override;
    void ColumnTaken(const DocumentReport::Path& column, const DocumentReport::Path& owner) override;
    void LineRead(int line, const DocumentReport::Path& at, const CLineParam& record) override;
    void Aligned(const DocumentReport::AlignedLine& a) override { m_kept.aligned.push_back(a); }
    void NotAligned(const DocumentReport::UnalignedLine& n) override { m_kept.notAligned.push_back(n); }
    void CannotLayOut(const DocumentReport::LayoutFailure& f) override;
    void LaidOut(const DocumentReport::LaidOutLine& l) override;
    void SectionText(const DocumentReport::SectionTextFit& t) override { m_kept.sectionTexts.push_back(t); }
    void SectionRoom(const DocumentReport::SectionRoomFit& r) override { m_kept.sectionRooms.push_back(r); }
    void SectionCount(const DocumentReport::SectionCountField& c) override { m_kept.sectionCount = c; }
    void ScreenSizeTold(const DocumentReport::ScreenSizeField& s) override;
    void FontSizeTold(const DocumentReport::FontSizeField& f) override;

private:
    bool m_everything;
    Reports m_kept;
};

}  // namespace ledctl

#endif

#include "check_observer.h"

#include "Tarvel/Generation.h"

namespace ledctl {

void CheckObserver::Refused(int code, const DocumentReport::Path& at, DocumentReport::Refusal why,
                            DocumentReport::Kind wanted) {
    m_kept.refusals.push_back(Reports::Refused{code, at.Text(), why, wanted});
}

void CheckObserver::Protocol(const DocumentReport::Path& at, const std::string& type, const Generation& gen) {
    m_kept.protocolRead = true;
    m_kept.protocolPath = at.Text();
    m_kept.protocol = type;
    m_kept.generation = gen.pszName;
}

void CheckObserver::Colour(const DocumentReport::Path& at, const DocumentReport::ColourRead& read) {
    m_kept.colours.push_back(Reports::Colour{at.Text(), read});
}

void CheckObserver::ShowMode(const DocumentReport::Path& at, const DocumentReport::ModeRead& read) {
    m_kept.showModes.push_back(Reports::Mode{at.Text(), read});
}

void CheckObserver::Alignment(const DocumentReport::Path& at, const DocumentReport::ModeRead& read) {
    m_kept.alignments.push_back(Reports::Mode{at.Text(), read});
}

void CheckObserver::ColumnTaken(const DocumentReport::Path& column, const DocumentReport::Path& owner) {
    m_kept.taken.push_back(Reports::Taken{column.Text(), owner.Text()});
}

void CheckObserver::LineRead(int line, const DocumentReport::Path& at, const CLineParam& record) {
    if (line >= 0 && static_cast<size_t>(line) >= m_kept.lines.size()) m_kept.lines.resize(line + 1);
    if (line >= 0) m_kept.lines[line] = Reports::Line{at.Text(), record};
}

void CheckObserver::Aligned(int line, int fromX, int toX, VXPR_UINT8 style) {
    m_kept.aligned.push_back(Reports::Aligned{line, fromX, toX, style});
}

void CheckObserver::NotAligned(int line, VXPR_UINT8 style) { m_kept.notAligned.emplace_back(line, style); }

void CheckObserver::CannotLayOut(int line, DocumentReport::LayoutFault fault, const DocumentReport::LineGeometry& g) {
    m_kept.layouts.push_back(Reports::Layout{line, false, fault, g, std::string()});
}

void CheckObserver::LaidOut(int line, const DocumentReport::LineGeometry& g, const std::string& text) {
    m_kept.layouts.push_back(Reports::Layout{line, true, DocumentReport::LayoutFault::NoText, g, text});
}

void CheckObserver::SectionText(int line, size_t text, size_t carried, bool budget) {
    m_kept.sectionTexts.push_back(Reports::SectionText{line, text, carried, budget});
}

void CheckObserver::SectionRoom(int line, size_t section, size_t carried, size_t room, bool dropped) {
    m_kept.sectionRooms.push_back(Reports::SectionRoom{line, section, carried, room, dropped});
}

void CheckObserver::SectionCount(size_t lines, unsigned told) {
    m_kept.sectionCount = lines;
    m_kept.sectionCountTold = told;
}

void CheckObserver::ScreenSizeTold(int width, int height, unsigned widthTold, unsigned heightTold) {
    if (static_cast<unsigned>(width) != widthTold) m_kept.told.push_back(Reports::Told{-1, width, widthTold});
    if (static_cast<unsigned>(height) != heightTold) m_kept.told.push_back(Reports::Told{-2, height, heightTold});
}

void CheckObserver::FontSizeTold(int line, unsigned size, unsigned told) {
    m_kept.told.push_back(Reports::Told{line, size, told});
}

}  // namespace ledctl

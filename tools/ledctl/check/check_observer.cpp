/*
 * Collects what the plugin's core reports while it reads one document, so that the findings can be
 * worded afterwards. Each call turns its path into text and adds a record to m_kept, which callers
 * read through Kept() once the read is over. Most records are appended in the order reported, but
 * parsed lines are stored by line number and the protocol has a single place.
 */
#include "check_observer.h"

#include "Tarvel/Generation.h"

namespace ledctl {

void CheckObserver::Refused(const DocumentReport::Path& at, const DocumentReport::RefusedKey& key) {
    m_kept.refusals.push_back(Reports::Refused{at.Text(), key});
}

void CheckObserver::Protocol(const DocumentReport::Path& at, const std::string& type, const Generation& gen) {
    // Tells a protocol that was read from one never reported, whose strings are empty as well. A
    // second report would overwrite the first.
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

void CheckObserver::CannotLayOut(const DocumentReport::LayoutFailure& f) {
    m_kept.layouts.push_back(Reports::Placement{f.line, false, f.fault, f.geometry, std::string()});
}

void CheckObserver::LaidOut(const DocumentReport::LaidOutLine& l) {
    // NoText only fills the fault field here, so test laidOut before reading fault.
    m_kept.layouts.push_back(Reports::Placement{l.line, true, Layout::Fault::NoText, l.geometry, l.text});
}

void CheckObserver::ScreenSizeTold(const DocumentReport::ScreenSizeField& s) {
    // Kept only where the two numbers differ: width 300 told as 44 is kept as {-1, 300, 44}, told
    // as 300 it is not. The cast makes both sides unsigned.
    if (static_cast<unsigned>(s.width) != s.widthTold) m_kept.told.push_back(Reports::Told{-1, s.width, s.widthTold});
    if (static_cast<unsigned>(s.height) != s.heightTold) {
        m_kept.told.push_back(Reports::Told{-2, s.height, s.heightTold});
    }
}

void CheckObserver::FontSizeTold(const DocumentReport::FontSizeField& f) {
    m_kept.told.push_back(Reports::Told{f.line, f.size, f.told});
}

}  // namespace ledctl

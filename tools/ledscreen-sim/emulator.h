// The emulated screen controller: the stand-in screen's listener, with every
// connection it served reported as it ends: the frame's summary, the answer
// given and the picture written.
#ifndef LEDSCREEN_SIM_EMULATOR_H
#define LEDSCREEN_SIM_EMULATOR_H

#include <csignal>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "glyph_source.h"
#include "sim_options.h"
#include "standin_screen.h"

namespace ledsim {

class Emulator {
public:
    Emulator(const SimOptions& options, GlyphSource& glyphs, std::ostream& out);

    // Binds and listens; false, with the reason in error, when it cannot.
    bool Start(std::string& error);
    // Reports connections until stop becomes non-zero or, with --once, the
    // first frame has been reported. True when every frame decoded and every
    // picture was written.
    bool Run(const volatile std::sig_atomic_t& stop);

    size_t FramesSeen() const { return m_frames; }
    uint16_t Port() const;

private:
    void ReportFrame(const screen::ReceivedFrame& rec);
    void ReportEmptyConnection(size_t connection);

    const SimOptions& m_options;
    GlyphSource& m_glyphs;
    std::ostream& m_out;
    std::unique_ptr<screen::StandinScreen> m_screen;
    size_t m_frames = 0;
    bool m_allGood = true;
};

}  // namespace ledsim

#endif

// The emulated screen controllers: one stand-in screen listener per screen,
// and a reporting loop that takes each connection as it ends, in the order
// their frames completed, and reports it: the frame's summary, the answer
// given, the picture and animation written (when asked for), and the live
// views brought up to date.
//
// Every screen bounds the time one connection holds it (the same for every
// screen; the command line keeps the defaults): the whole frame within 3 s of
// the accept, the peer's close within 1 s of the answer, and on a screen that
// never answers, 3 s after the frame (past the plugin's 2 s wait for the
// answer). Each screen serves up to 16 connections at once.
#ifndef LEDSCREEN_SIM_EMULATOR_H
#define LEDSCREEN_SIM_EMULATOR_H

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "glyph_source.h"
#include "live_state.h"
#include "sim_options.h"
#include "standin_screen.h"

namespace ledsim {

struct ScreenDeadlines {
    int frameMs = 3000;       // from the accept to the whole frame; then closed without an answer
    int closeMs = 1000;       // from the answer to the peer's close; then closed by the screen
    int silentHoldMs = 3000;  // --no-reply: from the frame to the peer's close
};

class Emulator {
public:
    Emulator(const SimOptions& options, GlyphSource& glyphs, std::ostream& out,
             ScreenDeadlines deadlines = ScreenDeadlines());
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Binds and listens on every screen's address; false, with the reason in
    // error, when one cannot.
    bool Start(std::string& error);
    // One line per screen: where it listens, how it answers, where its pictures go.
    void PrintListening(std::ostream& out) const;
    // The screens as the live views first show them, before any frame.
    std::vector<ScreenView> Views() const;
    // Views to keep up to date from now on; null for none.
    void SetLiveState(LiveState* live) { m_live = live; }

    // Reports connections until stop becomes non-zero or, with --once, the
    // first frame has been reported. True when every frame decoded and every
    // picture was written.
    bool Run(const volatile std::sig_atomic_t& stop);
    // Reports the next connection to end, waiting for it at most wait; false
    // when none ended in time.
    bool ReportNext(std::chrono::milliseconds wait);
    // True while every frame decoded and every picture was written.
    bool AllGood() const { return m_allGood; }

    size_t FramesSeen() const { return m_frames; }
    size_t Screens() const { return m_screens.size(); }
    uint16_t Port(size_t screen = 0) const;

private:
    struct Screen {
        ScreenOptions options;
        std::unique_ptr<screen::StandinScreen> listener;
    };
    struct Ended {
        size_t screen;
        screen::ReceivedFrame rec;
    };

    void Report(const Ended& ended);
    std::string ReportFrame(size_t screenIndex, const screen::ReceivedFrame& rec);
    std::string ReportEmptyConnection(size_t screenIndex, size_t connection, const screen::ReceivedFrame& rec) const;
    std::string FrameLabel(size_t screenIndex) const;
    void StopScreens();

    const SimOptions& m_options;
    const ScreenDeadlines m_deadlines;
    GlyphSource& m_glyphs;
    std::ostream& m_out;
    LiveState* m_live = nullptr;
    std::vector<Screen> m_screens;

    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<Ended> m_ended;

    size_t m_connections = 0;
    size_t m_frames = 0;
    bool m_allGood = true;
    bool m_stopAfterThis = false;
};

}  // namespace ledsim

#endif

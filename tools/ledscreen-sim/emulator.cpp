#include "emulator.h"

#include <chrono>

#include "board_image.h"
#include "frame_summary.h"
#include "png_writer.h"
#include "screen_render.h"

namespace ledsim {
namespace {

screen::Behaviour BehaviourFor(const SimOptions& o) {
    screen::Behaviour b;
    switch (o.reply) {
        case ReplyMode::NoReply:
            b.mode = screen::Behaviour::Mode::NeverAnswer;
            break;
        case ReplyMode::Close:
            b.mode = screen::Behaviour::Mode::CloseAtOnce;
            break;
        default:
            b.mode = screen::Behaviour::Mode::Answer;
            b.answerDelayMs = o.delayMs;
            break;
    }
    return b;
}

const char* ReplyDescription(const SimOptions& o) {
    switch (o.reply) {
        case ReplyMode::NoReply:
            return "reads each frame and never answers";
        case ReplyMode::Close:
            return "closes each connection at once";
        default:
            return "answers each frame with 18 bytes";
    }
}

}  // namespace

Emulator::Emulator(const SimOptions& options, GlyphSource& glyphs, std::ostream& out)
    : m_options(options), m_glyphs(glyphs), m_out(out) {}

bool Emulator::Start(std::string& error) {
    m_screen.reset(new screen::StandinScreen(m_options.bind, m_options.port, BehaviourFor(m_options)));
    if (!m_screen->Start()) {
        error = m_screen->LastError();
        return false;
    }
    m_out << "ledscreen-sim: listening on " << m_options.bind << ":" << m_screen->Port() << ", "
          << ReplyDescription(m_options);
    if (m_options.reply == ReplyMode::Answer && m_options.delayMs > 0) {
        m_out << " after " << m_options.delayMs << " ms";
    }
    if (m_options.reply != ReplyMode::Close) m_out << "; pictures to " << m_options.png;
    m_out << std::endl;
    return true;
}

uint16_t Emulator::Port() const {
    return m_screen ? m_screen->Port() : m_options.port;
}

bool Emulator::Run(const volatile std::sig_atomic_t& stop) {
    size_t handled = 0;      // connections reported
    size_t frameCursor = 0;  // frames reported
    while (stop == 0) {
        if (!m_screen->WaitForConnections(handled + 1, std::chrono::milliseconds(200))) continue;
        const std::vector<screen::ReceivedFrame> frames = m_screen->Frames();
        const size_t total = m_screen->Connections();
        // Connections are served one at a time, so every one below total has ended.
        for (; handled < total; ++handled) {
            if (frameCursor < frames.size() && frames[frameCursor].connection == handled) {
                ReportFrame(frames[frameCursor++]);
            } else {
                ReportEmptyConnection(handled);
            }
            if (m_options.once && (m_frames > 0 || m_options.reply == ReplyMode::Close)) {
                m_screen->Stop();
                return m_allGood;
            }
        }
    }
    m_screen->Stop();
    return m_allGood;
}

void Emulator::ReportEmptyConnection(size_t connection) {
    if (m_options.reply == ReplyMode::Close) {
        m_out << "connection " << (connection + 1) << ": closed at once, nothing read" << std::endl;
    } else {
        m_out << "connection " << (connection + 1)
              << ": closed by the peer without a frame (a status probe does this)" << std::endl;
    }
}

void Emulator::ReportFrame(const screen::ReceivedFrame& rec) {
    const size_t n = ++m_frames;
    const screen::DecodeResult& d = rec.decoded;
    ScreenChoice choice;
    std::unique_ptr<ScreenPicture> picture;
    if (d.ok) {
        choice = ChooseScreen(d.frame, m_options.hasSize ? &m_options.size : nullptr);
        picture.reset(new ScreenPicture(RenderScreen(d.frame, choice.size, m_glyphs)));
    }
    m_out << SummariseFrame(n, d, rec.raw.size(), choice, picture.get()) << "\n";

    if (rec.bytesAfterFrame > 0) m_out << "  " << rec.bytesAfterFrame << " more bytes after the frame were ignored\n";
    if (rec.replyBytesSent > 0) {
        m_out << "  answered " << rec.replyBytesSent << " bytes";
        if (m_options.delayMs > 0) m_out << " after " << m_options.delayMs << " ms";
        m_out << "\n";
    } else {
        m_out << "  not answered\n";
    }

    if (!d.ok) {
        m_allGood = false;
        m_out << "  picture unchanged: nothing to show" << std::endl;
        return;
    }
    const std::string path = PicturePath(m_options.png, n);
    std::string error;
    if (choice.size.width < 1 || choice.size.height < 1) {
        m_allGood = false;
        m_out << "  picture not written: the screen has no size (give --size WxH)" << std::endl;
    } else if (WritePng(path, DrawBoard(picture->grid), error)) {
        m_out << "  picture: " << path << std::endl;
    } else {
        m_allGood = false;
        m_out << "  picture not written: " << error << std::endl;
    }
}

}  // namespace ledsim

// preview: the picture a screen would show for one document, with no screen
// at hand.
//
// An emulated screen, the one ledscreen-sim runs, listens inside ledctl on a
// free loopback address, port 10000 (the plugin always sends there). The
// document goes to it through the plugin as to a real screen, the way show
// sends it: it is handed over before Connect, so the device's flush thread
// sends it as soon as it starts, and the emulator reports and draws the frame
// it receives. ledctl then writes the picture and the animation of what the
// emulated screen shows.
#include <algorithm>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>

#include "command_setup.h"
#include "send_commands.h"
#include "delivery_log.h"
#include "document_check.h"
#include "board_image.h"
#include "emulator.h"
#include "exit_codes.h"
#include "font_glyphs.h"
#include "frame_summary.h"
#include "json_line.h"
#include "live_state.h"
#include "png_writer.h"
#include "printable_text.h"
#include "screen_animation.h"
#include "send_report.h"
#include "sim_options.h"
#include "target_sender.h"
#include "Tarvel/FrameLimits.h"
#include "report_lines.h"

namespace ledctl {
namespace {

constexpr int kAddressTries = 32;

// An address of 127.200.0.0 to 127.254.255.255: the tests' screens use
// 127.0.x.y, and a preview must not take one of theirs.
std::string RandomLoopback(std::mt19937& pick) {
    std::uniform_int_distribution<int> second(200, 254), third(0, 255), fourth(1, 254);
    return "127." + std::to_string(second(pick)) + "." + std::to_string(third(pick)) + "." +
           std::to_string(fourth(pick));
}

// Starts the emulator on the first free address tried; false, with the last
// reason in error, when none binds.
bool StartOnFreeAddress(std::unique_ptr<ledsim::Emulator>& emulator, ledsim::SimOptions& sim,
                        ledsim::GlyphSource& glyphs, std::ostream& out, std::string& error) {
    std::random_device seed;
    std::mt19937 pick(seed());
    for (int i = 0; i < kAddressTries; ++i) {
        sim.defaults.bind = RandomLoopback(pick);
        emulator.reset(new ledsim::Emulator(sim, glyphs, out));
        if (emulator->Start(error)) return true;
    }
    return false;
}

// What preview found, for --json.
struct Preview {
    std::string document;
    std::string target;  // "ADDR:10000"
    SendRecord sent;
    const CheckResult* check = nullptr;  // for a send that drew nothing
    bool framed = false;                 // the emulated screen reported a frame
    std::string report;                  // the emulator's report of it
    std::shared_ptr<const ledsim::ScreenPicture> picture;
    std::string png, gif;  // the files written
};

Json::Value PreviewJson(const Preview& p) {
    Json::Value o(Json::objectValue);
    o["document"] = p.document;
    o["target"] = p.target;
    o["send"] = SendJson(p.sent, p.check);
    if (p.framed) {
        Json::Value f(Json::objectValue);
        f["report"] = p.report;
        f["drawn"] = p.picture != nullptr;
        f["width"] = p.picture ? p.picture->grid.Width() : 0;
        f["height"] = p.picture ? p.picture->grid.Height() : 0;
        Json::Value sections(Json::arrayValue);
        for (size_t i = 0; p.picture && i < p.picture->layers.size(); ++i) {
            const ledsim::SectionLayer& l = p.picture->layers[i];
            Json::Value s(Json::objectValue);
            Json::Value area(Json::arrayValue);
            for (int v : {l.left, l.top, l.right, l.bottom}) area.append(v);
            s["area"] = area;
            s["colour"] = ledsim::ColourName(l.colour);
            if (i < p.picture->sections.size()) {
                const ledsim::SectionLayout& lay = p.picture->sections[i];
                s["rows"] = lay.rows;
                s["bytesShown"] = static_cast<Json::UInt64>(lay.bytesShown);
                s["bytesHidden"] = static_cast<Json::UInt64>(lay.bytesHidden);
                s["missingGlyphs"] = static_cast<Json::UInt64>(lay.missingGlyphs);
            }
            sections.append(s);
        }
        f["sections"] = sections;
        o["frame"] = f;
    } else {
        o["frame"] = Json::Value();
    }
    o["picture"] = p.png.empty() ? Json::Value() : Json::Value(p.png);
    o["animation"] = p.gif.empty() ? Json::Value() : Json::Value(p.gif);
    return o;
}

// Writes the picture and, when asked, the animation of what the screen
// shows: what was written to lines, what was not to standard error.
bool WritePictures(const CtlOptions& o, size_t frame, const std::string& addr, std::ostream& lines, Preview& p) {
    bool good = true;
    std::string error;
    const std::string png = ledsim::PicturePath(o.png.empty() ? "preview.png" : o.png, frame, addr);
    if (ledsim::WritePng(png, ledsim::DrawBoard(p.picture->grid), error)) {
        lines << "  picture: " << Printable(png) << "\n";
        p.png = png;
    } else {
        std::cerr << "ledctl: picture not written: " << Printable(error) << "\n";
        good = false;
    }
    if (!o.gif.empty()) {
        const std::string gif = ledsim::PicturePath(o.gif, frame, addr);
        if (ledsim::WriteScreenGif(gif, *p.picture, error)) {
            lines << "  animation: " << Printable(gif) << "\n";
            p.gif = gif;
        } else {
            std::cerr << "ledctl: animation not written: " << Printable(error) << "\n";
            good = false;
        }
    }
    return good;
}

int RunPreview(host::PluginLibrary& plugin, const CtlOptions& o) {
    // The emulated screen draws, ledctl writes: the emulator itself writes no file.
    ledsim::SimOptions sim;
    sim.png.clear();
    sim.gif.clear();
    sim.defaults.port = FrameLimits::kScreenPort;
    // --size was read when the command line was.
    sim.defaults.hasSize = !o.size.empty() && ledsim::ReadScreenSize(o.size, sim.defaults.size);
    std::vector<Document> docs;
    const int prepared = PrepareDocuments(plugin, o.operands, o.maxSize, docs);
    if (prepared != kExitOk) return prepared;
    const Document& doc = docs.front();
    std::ostream& lines = ReportLines(o);

    std::string error;
    std::unique_ptr<ledsim::FontGlyphs> glyphs = ledsim::FontGlyphs::Open(ledsim::FindInstalledFonts(), error);
    if (!glyphs) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitFont;
    }
    std::ostringstream report;
    std::unique_ptr<ledsim::Emulator> emulator;
    if (!StartOnFreeAddress(emulator, sim, *glyphs, report, error)) {
        std::cerr << "ledctl: no loopback address for the emulated screen: " << error << "\n";
        return kExitPlugin;
    }
    ledsim::LiveState shown(emulator->Views());
    emulator->SetLiveState(&shown);
    const std::string& addr = sim.defaults.bind;

    DeliveryLog log;
    TargetSender screen(plugin, log, addr, FrameLimits::kScreenPort);
    if (!screen.Open(error)) {
        std::cerr << "ledctl: " << error << "\n";
        return kExitPlugin;
    }
    lines << "preview: " << DocumentLabel(doc.name) << " through the plugin to an emulated screen on " << addr << ":"
          << FrameLimits::kScreenPort << std::endl;
    Preview p;
    p.document = doc.name;
    p.target = addr + ":" + std::to_string(FrameLimits::kScreenPort);
    p.sent = screen.Send(doc, o.waitSeconds);
    screen.Close();
    int status = kExitOk;
    const CheckResult check = CheckDocument(doc.text);
    if (p.sent.outcome != Delivery::Answered) {
        // Nothing drawn: said as show says it.
        p.check = &check;
        SendReport said(false, o.quiet, o.waitSeconds, ProblemLines(o), std::cerr);
        said.Add(p.sent, &check);
        status = said.ExitStatus();
    } else if (!emulator->ReportNext(std::chrono::seconds(5))) {
        // The screen reports a connection once the plugin has closed it.
        std::cerr << "ledctl: " << DocumentLabel(doc.name) << ": the emulated screen saw no frame" << std::endl;
        status = kExitUnreachable;
    } else {
        p.framed = true;
        p.report = report.str();
        const ledsim::ScreenView view = shown.Snapshot().front();
        p.picture = view.picture;
        if (p.picture) {
            lines << p.report;
            if (!WritePictures(o, view.frame, addr, lines, p)) status = kExitFile;
        } else {
            // A frame that cannot be drawn: its report's last line says why.
            std::string told = p.report;
            if (!told.empty() && told.back() == '\n') told.pop_back();
            const size_t last = told.rfind('\n');
            ProblemLines(o) << told.substr(0, last == std::string::npos ? 0 : last + 1);
            const std::string why = told.substr(last == std::string::npos ? 0 : last + 1);
            std::cerr << "ledctl: " << why.substr(std::min(why.find_first_not_of(' '), why.size())) << "\n";
            status = kExitFile;
        }
        lines << std::flush;
        ProblemLines(o) << std::flush;
    }
    if (o.json) std::cout << JsonLine(PreviewJson(p)) << std::endl;
    return status;
}

}  // namespace

const CommandSpec& PreviewCommand() {
    static const CommandSpec command = {
        "preview",
        "DOC [--png PATH] [--gif PATH] [--size WxH] [--max-size SIZE] [--json]",
        "draw what a screen shows for the document, through an\n"
        "emulated screen inside ledctl; nothing leaves the machine",
        "Draws what a screen shows for the document: the plugin sends it to an emulated\n"
        "screen inside ledctl, on a free loopback address, which reports the frame as\n"
        "ledscreen-sim does and draws the picture (and with --gif the animation).\n"
        "A send that draws nothing is reported as show reports it.",
        "what was drawn and the files written as one JSON object;\nthe lines go to standard error",
        "Exit status: 0 drawn, 3 the plugin cannot be loaded or fails, or no loopback\n"
        "address is free, 4 the document cannot be read or a picture cannot be\n"
        "written, 5 the document refused, 6 the frame did not reach the emulated\n"
        "screen, 7 standard output cannot be written, 8 no font can be opened.",
        kOptPicture | kOptMaxSize | kOptJson,
        false,
        false,
        Operands::Document,
        true,
        RunPreview};
    return command;
}

}  // namespace ledctl

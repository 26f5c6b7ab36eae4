/*
 * Sends queued documents through a device whose frames end in one process-wide link, then checks
 * what that link kept. SendQueued has to run before CheckCapturedFrames, which passes when the
 * link holds nothing.
 */
#include "fuzz_support.h"

#include <cstdlib>

#include "frame_decoder.h"
#include "vxlog_hook.h"

namespace fuzz {
namespace {

void Discard(VXLOG_LEVEL, const char*, const char*, void*) {}

}  // namespace

void QuietLogging() {
    setenv("VXLOG_LEVEL", "OFF", 1);
    vxlog_reconfigure();
    // With the threshold at OFF, vxlog_format returns before formatting unless a hook is set, so
    // this empty hook keeps the formatter running.
    vxlog_set_hook(&Discard, nullptr);
}

CaptureLink& Link() {
    static CaptureLink link;
    return link;
}

bool SendQueued(CTarvelDevice& device, QueuedDocument& doc) {
    device.SetScreenLink(&Link());
    char address[] = "127.0.0.1";  // only shown in log lines: the link sends nothing
    // Chosen by address: a pointer to an equal copy of kGenerationV6 would take the V5 sender.
    return doc.plan.pGeneration == &kGenerationV6 ? device.SendTextToLedByNetV6(address, doc.lines, doc.plan.stScreen)
                                                  : device.SendTextToLedByNetV5(address, doc.lines, doc.plan.stScreen);
}

void CheckFrame(const std::vector<uint8_t>& bytes, bool v6) {
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    if (n > screen::kV5TransferBytes) Fail("frame of " + std::to_string(n) + " bytes is longer than 536", p, n);
    // A 535-byte V5 transfer passes the check above and fails here; a V6 frame of that length goes
    // on to the decoder.
    if (!v6 && n != screen::kV5TransferBytes)
        Fail("V5 transfer of " + std::to_string(n) + " bytes, expected 536", p, n);
    screen::DecodeResult r = screen::DecodeFrame(bytes);
    if (!r.ok) Fail("the strict decoder refuses the frame: " + r.error, p, n);
    const screen::Generation want = v6 ? screen::Generation::V6 : screen::Generation::V5;
    // DecodeFrame is not told which generation to expect, so a valid frame of the other one is
    // caught only here.
    if (r.frame.generation != want) {
        Fail(std::string("frame of generation ") + screen::GenerationName(r.frame.generation) + ", expected " +
                 screen::GenerationName(want),
             p, n);
    }
}

void CheckCapturedFrames(bool v6) {
    for (const CaptureLink::Exchanged& e : Link().Sent()) {
        if (e.port != TARVEL_SCREEN_PORT) Fail("frame sent to port " + std::to_string(e.port));
        if (e.replyLen != 18) Fail("the exchange does not wait for the 18-byte reply");
        CheckFrame(e.bytes, v6);
    }
}

}  // namespace fuzz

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
    vxlog_set_hook(&Discard, nullptr);
}

bool FuzzDevice::SendAs(const std::string& protoType, std::vector<CLineParam>& lines) {
    char address[] = "127.0.0.1";  // only shown in log lines: the capture sends nothing
    return protoType == TARVEL_PROTO_V6 ? SendTextToLedByNetV6(address, lines)
                                        : SendTextToLedByNetV5(address, lines);
}

void CheckCapturedFrames(bool v6) {
    for (const CapturedExchange& e : Captured()) {
        const uint8_t* p = e.bytes.data();
        const size_t n = e.bytes.size();
        if (e.port != TARVEL_SCREEN_PORT) Fail("frame sent to port " + std::to_string(e.port));
        if (e.recvFlag == 0 || e.recvLen != 18) Fail("the exchange does not wait for the 18-byte reply");
        if (n > screen::kV5TransferBytes) Fail("frame of " + std::to_string(n) + " bytes is longer than 536", p, n);
        if (!v6 && n != screen::kV5TransferBytes) {
            Fail("V5 transfer of " + std::to_string(n) + " bytes, expected 536", p, n);
        }
        screen::DecodeResult r = screen::DecodeFrame(e.bytes);
        if (!r.ok) Fail("the strict decoder refuses the frame: " + r.error, p, n);
        const screen::Generation want = v6 ? screen::Generation::V6 : screen::Generation::V5;
        if (r.frame.generation != want) {
            Fail(std::string("frame of generation ") + screen::GenerationName(r.frame.generation) + ", expected " +
                     screen::GenerationName(want),
                 p, n);
        }
    }
}

}  // namespace fuzz

// Helpers shared by the fuzz targets: quiet logging, the link that keeps a
// device's frames instead of sending them, and the checks every frame that
// would go out must pass.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "capture_link.h"
#include "fuzz_fail.h"

namespace fuzz {

// Log lines are still formatted (hostile text goes through the formatter) but
// written nowhere. Call once from LLVMFuzzerInitialize.
void QuietLogging();

// The link the targets give their devices: it keeps every frame and answers
// as a screen that replied, so no fuzz input can ever open a connection.
CaptureLink& Link();

// Runs the sender the document's frame plan names, as the flush thread does,
// on a device whose frames go to Link().
bool SendQueued(CTarvelDevice& device, QueuedDocument& doc);

// Aborts with a report unless the bytes are one frame of the expected
// generation (V6 when v6) that the strict decoder accepts, no longer than 536
// bytes, and for V5 exactly 536.
void CheckFrame(const std::vector<uint8_t>& bytes, bool v6);

// CheckFrame of every exchange Link() kept, each sent to port 10000 with an
// 18-byte reply asked for.
void CheckCapturedFrames(bool v6);

}  // namespace fuzz

#endif

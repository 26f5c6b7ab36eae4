// Display documents as the host hands them to SetRemoteConfig, on a device
// that never connects. Whatever the text, the call answers 0 or -1, queues at
// most one list, and the queued lines go out as one frame that the strict
// decoder accepts: what is accepted can be sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The host passes a zero-terminated text and its length.
    std::vector<char> document(data, data + size);
    document.push_back('\0');

    CTarvelDevice device;
    const DEV_INT rc = device.SetRemoteConfig(nullptr, document.data(), static_cast<DEV_UINT>(size));
    if (rc != 0 && rc != -1) fuzz::Fail("SetRemoteConfig answered " + std::to_string(rc));

    QueuedDocument batch;
    const bool queued = device.PopVector(batch);
    if (rc != 0 && queued) fuzz::Fail("a rejected document was queued");
    if (batch.lines.empty() != !queued) fuzz::Fail("an empty list was queued");
    QueuedDocument more;
    if (device.PopVector(more)) fuzz::Fail("one document queued more than one list");
    if (!queued) return 0;
    if (batch.plan.pGeneration != &GenerationFor(device.Snapshot().strProtoType)) {
        fuzz::Fail("the frame plan's generation is not the one the document's protocol type selects");
    }

    // As the flush thread would send it.
    fuzz::Link().Clear();
    fuzz::SendQueued(device, batch);
    if (fuzz::Link().Count() != 1) fuzz::Fail("an accepted document was not sent: its lines cannot be laid out");
    fuzz::CheckCapturedFrames(batch.plan.pGeneration == &kGenerationV6);
    return 0;
}

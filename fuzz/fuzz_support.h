// Helpers shared by the fuzz targets: quiet logging, the frame capture that
// stands in for the network exchange, and the checks every sent frame must pass.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "fuzz_fail.h"

namespace fuzz {

// Log lines are still formatted (hostile text goes through the formatter) but
// written nowhere. Call once from LLVMFuzzerInitialize.
void QuietLogging();

// What the senders handed to the network exchange since the last Reset.
struct CapturedExchange {
    std::vector<uint8_t> bytes;    // the buffer as it would have gone on the wire
    unsigned short port = 0;
    int recvFlag = 0;
    int recvLen = 0;
};
void ResetCapture();
const std::vector<CapturedExchange>& Captured();

// A device whose screen size and queue the fuzz targets may reach.
struct FuzzDevice : CTarvelDevice {
    using CTarvelDevice::m_iHeight;
    using CTarvelDevice::m_iPort;
    using CTarvelDevice::m_iWidth;
    using CTarvelDevice::m_strDevIp;
    using CTarvelDevice::m_strProtoType;

    // Runs the sender the protocol type selects, as the flush thread does.
    bool SendAs(const std::string& protoType, std::vector<CLineParam>& lines);
};

// Aborts with a report unless every captured exchange carries one frame of the
// expected generation (V6 when v6) that the strict decoder accepts, no longer
// than 536 bytes, sent to port 10000 with an 18-byte reply asked for.
void CheckCapturedFrames(bool v6);

}  // namespace fuzz

#endif

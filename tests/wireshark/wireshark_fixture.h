// For the tests of the dissector: a scratch folder, and a capture of known
// bytes (one connection to a screen, a segment per piece) read back by tshark.
#ifndef TESTS_WIRESHARK_WIRESHARK_FIXTURE_H
#define TESTS_WIRESHARK_WIRESHARK_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledctl_fixtures.h"
#include "text2pcap_writer.h"
#include "tshark_view.h"

namespace wiretest {

// Writes the segments as a capture in a scratch folder and reads it with
// tshark; the run's error says what failed.
inline TsharkRun CaptureAndDissect(const std::vector<CaptureSegment>& segments, const CaptureEnds& ends = CaptureEnds(),
                                   const std::string& displayFilter = std::string()) {
    tooltest::TempFolder folder;
    TsharkRun run;
    if (folder.Path().empty()) {
        run.error = "no scratch folder";
        return run;
    }
    const std::string pcap = folder.Path() + "/capture.pcap";
    if (!WriteCapture(pcap, segments, ends, run.error)) return run;
    return RunTshark(pcap, displayFilter);
}

}  // namespace wiretest

#endif

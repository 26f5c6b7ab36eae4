/*
 * Writes segments as a text hex dump beside the wanted file, has text2pcap turn the dump into a
 * pcap, and then removes the dump. InPieces makes such segments out of one run of bytes, so its
 * result can go straight to WriteCapture.
 */
#include "text2pcap_writer.h"

#include <cstdio>
#include <fstream>

#include "run_command.h"

namespace wiretest {

bool WriteCapture(const std::string& path, const std::vector<CaptureSegment>& segments, const CaptureEnds& ends,
                  std::string& error) {
    // text2pcap's hex dump: a direction mark before each packet (I for the
    // first address to the second, O back), then offset and bytes per line.
    const std::string dump = path + ".txt";
    {
        // The stream lives in a block of its own so that its destructor has closed the dump before
        // text2pcap opens it.
        std::ofstream out(dump);
        for (const CaptureSegment& s : segments) {
            out << (s.toScreen ? "I\n" : "O\n");
            // Twenty bytes give two lines, 000000 with sixteen bytes and 000010 with four. An
            // empty segment leaves its direction mark and a blank line.
            for (size_t at = 0; at < s.bytes.size(); at += 16) {
                char line[24];
                snprintf(line, sizeof line, "%06zx", at);
                out << line;
                for (size_t i = at; i < at + 16 && i < s.bytes.size(); ++i) {
                    snprintf(line, sizeof line, " %02x", s.bytes[i]);
                    out << line;
                }
                out << "\n";
            }
            out << "\n";
        }
        if (!out) {
            error = "cannot write " + dump;
            return false;
        }
    }
    const std::string ports = std::to_string(ends.clientPort) + "," + std::to_string(ends.screenPort);
    const tooltest::CommandResult r = tooltest::Run(
        "text2pcap", {"-q", "-F", "pcap", "-D", "-T", ports, "-4", ends.client + "," + ends.screen, dump, path});
    remove(dump.c_str());
    if (r.status != 0) {
        error = "text2pcap exited with " + std::to_string(r.status) + ": " + r.output;
        return false;
    }
    return true;
}

std::vector<CaptureSegment> InPieces(const std::vector<uint8_t>& bytes, const std::vector<size_t>& cuts) {
    std::vector<CaptureSegment> out;
    size_t from = 0;
    // The cuts are offsets into bytes, in ascending order and no larger than its size. Ten bytes
    // cut at 3 and 7 give pieces of 3, 4 and 3 bytes.
    for (size_t cut : cuts) {
        out.push_back(CaptureSegment{true, std::vector<uint8_t>(bytes.begin() + static_cast<long>(from),
                                                                bytes.begin() + static_cast<long>(cut))});
        from = cut;
    }
    out.push_back(CaptureSegment{true, std::vector<uint8_t>(bytes.begin() + static_cast<long>(from), bytes.end())});
    return out;
}

}  // namespace wiretest

/*
 * Opens the capture file, lets ledctl::ReadCapture sort its packets into connections, and copies
 * the result into the tests' own TcpConnection records.
 */
#include "capture_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "capture_file.h"

namespace wiretest {

bool ReadTcpConnections(const std::string& path, uint16_t screenPort, std::vector<TcpConnection>& connections,
                        std::string& error) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = path + ": " + strerror(errno);
        return false;
    }
    ledctl::Capture capture;
    if (!ledctl::ReadCapture(file, screenPort, capture, error)) return false;
    // Cleared only after the read has succeeded, so a file that fails to open or parse leaves the
    // caller's vector as it was.
    connections.clear();
    for (const ledctl::CapturedConnection& c : capture.connections) {
        TcpConnection t;
        t.clientAddress = c.client;
        t.clientPort = c.clientPort;
        t.screenAddress = c.screen;
        t.screenPort = c.screenPort;
        t.toScreen = c.toScreen.bytes;
        t.fromScreen = c.fromScreen.bytes;
        t.toScreenSegments = c.toScreen.pieces.size();
        connections.push_back(std::move(t));
    }
    return true;
}

}  // namespace wiretest

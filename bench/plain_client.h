// The plain client the timing benchmarks measure the device against: one
// exchange with a screen done the simplest way, a blocking connect, the
// frame, 18 reply bytes, close.
#ifndef BENCH_PLAIN_CLIENT_H
#define BENCH_PLAIN_CLIENT_H

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The screen's address on port 10000.
sockaddr_in ScreenAddress(const std::string& address);

// One exchange; bLinger closes as the plugin's transport does (SO_LINGER on
// with 5 s, shutdown of both directions, close). True when the whole reply came.
bool PlainExchange(const sockaddr_in& addr, const std::vector<uint8_t>& frame, bool bLinger);

}  // namespace bench

#endif

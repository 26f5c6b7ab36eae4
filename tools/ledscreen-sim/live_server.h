// The live page's server (cpp-httplib): the page, its script and style as
// built into the program, the state as JSON, and the state again as
// server-sent events each time it changes.
//
//   GET /          the page
//   GET /page.js   its script;  GET /page.css  its style
//   GET /state     the state once (live_json.h)
//   GET /events    "state" events: one at once, then one per change
//
// The page loads nothing from elsewhere; its Content-Security-Policy says so.
// Only requests that name the server itself in their Host header are served
// (its address, or localhost, with its port): a page of another site that
// points a host name of its own at this address gets 421, not the state.
//
// Clients cannot take the server's memory or threads (bounded_http_server.h):
// requests are read within limits of size and time by one thread, no route
// takes a body (a request that announces one gets 413 at once), a connection
// still sending its request gives its place to a new one when all are taken,
// and at most eventClients event streams run at once (more get 503), each on
// a worker of its own, with workers to spare so that the page and /state
// always answer.
#ifndef LEDSCREEN_SIM_LIVE_SERVER_H
#define LEDSCREEN_SIM_LIVE_SERVER_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "bounded_http_server.h"
#include "live_state.h"

namespace ledsim {

struct LiveLimits {
    HttpLimits http;           // its workers are eventClients + kSpareWorkers; bodyBytes 0
    size_t eventClients = 16;  // /events streams at once
};

// True when a request's Host header names the server bound to address:port:
// that address or "localhost", followed by ":port" (the port may be left out
// only for port 80).
bool LiveHostIsOurs(const std::string& host, const std::string& address, uint16_t port);

class LiveServer {
public:
    // Workers beyond the event streams, for every other request.
    static constexpr size_t kSpareWorkers = 8;

    explicit LiveServer(LiveState& state, const LiveLimits& limits = LiveLimits());
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Binds (port 0 takes a free port) and serves on a thread of its own;
    // false, with the reason in error, when the address cannot be bound.
    bool Start(const std::string& address, uint16_t port, std::string& error);
    // Ends every event stream and the server; the state is closed first.
    void Stop();
    // "http://ADDR:PORT/"
    std::string Url() const;
    uint16_t Port() const { return m_port; }
    // Connections open now: being read, answered, streamed or refused.
    size_t OpenConnections() const;

private:
    struct Impl;
    LiveState& m_state;
    const size_t m_eventClientsLimit;
    std::atomic<size_t> m_eventClients{0};
    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_listenEnded{false};
    std::string m_address;
    uint16_t m_port = 0;
};

}  // namespace ledsim

#endif

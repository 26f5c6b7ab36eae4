// An HTTP server (cpp-httplib's, with its routes and handlers) that bounds
// what each connection may cost it, so that clients that send without end,
// send slowly, or never read cannot take its memory or its threads:
//
// - A request's line and headers are read by one thread for all connections,
//   each within headBytes and headerLines (else 431) and within requestMs of
//   the accept (else 408; a connection that sent nothing is just closed).
//   Nothing is buffered beyond that, and a slow sender holds no thread.
// - Only whole requests go to the workers, a fixed set of threads; each write
//   of an answer must go out within writeMs, else the connection is dropped.
// - At most `connections` are open at once; more are answered 503 at once.
// - After a refusal the server reads and drops what the client still sends
//   for at most drainMs, so that the client can read the refusal, then closes.
//
// One request per connection (the answer closes it).
#ifndef LEDSCREEN_SIM_BOUNDED_HTTP_SERVER_H
#define LEDSCREEN_SIM_BOUNDED_HTTP_SERVER_H

#include <httplib.h>

#include <cstddef>
#include <memory>

namespace ledsim {

struct HttpLimits {
    size_t headBytes = 32 * 1024;  // the request line and the headers together
    size_t headerLines = 100;      // header lines of one request
    size_t bodyBytes = 64 * 1024;  // a request's body, read only by handlers that want one
    int requestMs = 5000;          // from the accept to the whole request
    int writeMs = 5000;            // for each write of the answer
    int drainMs = 1000;            // after a refusal, for the client to stop sending
    size_t connections = 128;      // open at once
    size_t workers = 8;            // threads that answer whole requests
};

class BoundedHttpServer : public httplib::Server {
public:
    explicit BoundedHttpServer(const HttpLimits& limits);
    ~BoundedHttpServer() override;
    BoundedHttpServer(const BoundedHttpServer&) = delete;
    BoundedHttpServer& operator=(const BoundedHttpServer&) = delete;

    // After bind_to_port or bind_to_any_port: a listen queue of `connections`
    // (the server's own is 5 long, which a page's first requests can fill).
    void WidenListenQueue();

    const HttpLimits& Limits() const { return m_limits; }
    // Connections open now: being read, answered, or refused.
    size_t OpenConnections() const;

private:
    class Gate;
    // The server's accept loop hands every accepted socket over here.
    bool process_and_close_socket(socket_t sock) override;

    const HttpLimits m_limits;
    std::unique_ptr<Gate> m_gate;
};

}  // namespace ledsim

#endif

// An HTTP server (cpp-httplib's, with its routes and handlers) that bounds
// what each connection may cost it, so that clients that send without end,
// send slowly, or never read cannot take its memory or its threads:
//
// - A request's line and headers are read by one thread for all connections,
//   each within headBytes and headerLines (else 431) and within requestMs of
//   the accept (else 408; a connection that sent nothing is just closed).
// - That thread reads the body too, on the routes that take one (AcceptBody):
//   at most bodyBytes, announced by Content-Length (else 413, or 411 without
//   one), whole within bodyMsFloor of the head's end or bodyMsPerKiB per KiB
//   announced, whichever is longer (else 408). A request that announces a
//   body on any other route is answered 413 at once, its body unread.
//   Nothing is buffered beyond that, and a slow sender holds no thread.
// - Only whole requests go to the workers, a fixed set of threads; each write
//   of an answer must go out within writeMs, else the connection is dropped.
// - At most `connections` are open at once. One more makes room by closing
//   the connection whose request has been read longest (a refused one first);
//   only when every open one is past its request is it answered 503 at once.
// - After a refusal the server reads and drops what the client still sends
//   for at most drainMs, so that the client can read the refusal, then closes.
//
// One request per connection (the answer closes it).
#ifndef LEDSCREEN_SIM_BOUNDED_HTTP_SERVER_H
#define LEDSCREEN_SIM_BOUNDED_HTTP_SERVER_H

#include <httplib.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace ledsim {

struct HttpLimits {
    size_t headBytes = 32 * 1024;  // the request line and the headers together
    size_t headerLines = 100;      // header lines of one request
    size_t bodyBytes = 64 * 1024;  // a request's body, on the routes that take one
    int requestMs = 5000;          // from the accept to the whole head
    int bodyMsFloor = 1000;        // from the end of the head to the whole body, at least
    int bodyMsPerKiB = 1000;       // and at least this per KiB (begun) the body announces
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

    // Before listening: requests of this method and path (the query aside)
    // may carry a body. Those of every other route that announce one are
    // refused at once.
    void AcceptBody(const std::string& method, const std::string& path);

    const HttpLimits& Limits() const { return m_limits; }
    // Connections open now: being read, answered, or refused.
    size_t OpenConnections() const;

private:
    class Gate;
    // The server's accept loop hands every accepted socket over here.
    bool process_and_close_socket(socket_t sock) override;

    const HttpLimits m_limits;
    std::set<std::pair<std::string, std::string>> m_bodyRoutes;  // method, path
    std::unique_ptr<Gate> m_gate;
};

}  // namespace ledsim

#endif

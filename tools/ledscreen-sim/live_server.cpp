/*
 * Serves the live page and the state behind it over HTTP. Start registers the routes, binds, and
 * then runs the server on its own thread, whose handlers read the shared LiveState by snapshot. An
 * event stream occupies a worker for as long as it lasts, waiting for a newer state version and
 * sending it. Stop closes the state first, so that those waits end, and then stops the server and
 * joins the thread.
 */
#include "live_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "live_json.h"
#include "live_page.h"

namespace ledsim {
namespace {

// Inline script and style are refused under this policy, so new page code belongs in page.js and
// page.css.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

void Serve(httplib::Response& res, const char* body, const char* type) {
    res.set_header("Content-Security-Policy", kPolicy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
    res.set_content(body, type);
}

// No route takes a request body: one that announces a body is refused at
// once (bounded_http_server.h), and no body is ever read.
HttpLimits LiveHttpLimits(HttpLimits http, size_t eventClients) {
    // Replaces whatever worker count the caller set: 16 streams give 16 + 8 = 24 workers.
    http.workers = eventClients + LiveServer::kSpareWorkers;
    http.bodyBytes = 0;
    return http;
}

}  // namespace

// The port is compared as text: for port 8080, "localhost:8080" passes, while a bare "localhost"
// counts as port 80 and fails.
bool LiveHostIsOurs(const std::string& host, const std::string& address, uint16_t port) {
    const size_t colon = host.rfind(':');
    const std::string name = colon == std::string::npos ? host : host.substr(0, colon);
    const std::string given = colon == std::string::npos ? "80" : host.substr(colon + 1);
    if (given != std::to_string(port)) return false;
    return name == address || name == "localhost";
}

// Must be complete before the constructor and destructor below, because unique_ptr deletes it
// there.
struct LiveServer::Impl {
    explicit Impl(const HttpLimits& limits) : server(limits) {}
    BoundedHttpServer server;
};

LiveServer::LiveServer(LiveState& state, const LiveLimits& limits)
    : m_state(state),
      m_eventClientsLimit(limits.eventClients),
      m_impl(new Impl(LiveHttpLimits(limits.http, limits.eventClients))) {}

// The handlers use this object, so the thread has to be joined before the members go.
LiveServer::~LiveServer() { Stop(); }

// Meant for one run per object: Stop sets m_stopping and closes the state, and neither is undone
// here.
bool LiveServer::Start(const std::string& address, uint16_t port, std::string& error) {
    BoundedHttpServer& svr = m_impl->server;
    // One server per address and port: no SO_REUSEPORT, which would let a
    // second emulator share the port unnoticed.
    svr.set_socket_options([](socket_t sock) {
        int on = 1;
        // Lets a restarted emulator bind while old connections linger in TIME_WAIT.
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (LiveHostIsOurs(req.get_header_value("Host"), m_address, m_port)) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        res.status = 421;
        res.set_content("this server answers only to its own address\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    svr.Get("/", [](const httplib::Request&, httplib::Response& res) {
        Serve(res, LivePageHtml(), "text/html; charset=utf-8");
    });
    svr.Get("/page.js", [](const httplib::Request&, httplib::Response& res) {
        Serve(res, LivePageScript(), "text/javascript; charset=utf-8");
    });
    svr.Get("/page.css", [](const httplib::Request&, httplib::Response& res) {
        Serve(res, LivePageStyle(), "text/css; charset=utf-8");
    });
    svr.Get("/state", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(LiveStateJson(m_state.Snapshot(), std::chrono::steady_clock::now()), "application/json");
    });
    svr.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        // Each stream holds a worker while it lasts; past the limit, none is taken.
        if (m_eventClients.fetch_add(1) >= m_eventClientsLimit) {
            // Undoes this request's own increment. fetch_add returns the count before it, so with
            // a limit of 16 the sixteenth stream sees 15 and passes, and the seventeenth sees 16.
            m_eventClients.fetch_sub(1);
            res.status = 503;
            res.set_header("Retry-After", "5");
            res.set_content("too many event streams at once (at most " + std::to_string(m_eventClientsLimit) +
                                "); /state still answers\n",
                            "text/plain");
            return;
        }
        // Shared because the provider may be copied. Versions start at 1, so 0 means nothing sent
        // yet and the first call sends at once.
        auto seen = std::make_shared<uint64_t>(0);
        // The first callback is called again for each event until it returns false; the second
        // gives the stream's place back at the end.
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, seen](size_t, httplib::DataSink& sink) {
                if (m_stopping || m_state.Closed()) return false;
                // A client that went away gives its place back at once.
                if (!sink.is_writable()) return false;
                std::string event;
                // The one-second limit bounds how long a departed client goes unnoticed.
                if (*seen == 0 || m_state.WaitForChange(*seen, std::chrono::seconds(1))) {
                    uint64_t version = 0;
                    // The version belongs to this very copy, so a change made after it triggers
                    // the next event; changes made before it merge into one.
                    const std::vector<ScreenView> screens = m_state.Snapshot(&version);
                    *seen = version;
                    // A line break ends the data field, so the JSON has to be a single line.
                    event = "event: state\ndata: " + LiveStateJson(screens, std::chrono::steady_clock::now()) + "\n\n";
                } else {
                    if (m_stopping || m_state.Closed() || !sink.is_writable()) return false;
                    event = ": still here\n\n";  // a comment keeps the stream and finds a closed one
                }
                return sink.write(event.data(), event.size());
            },
            [this](bool) { m_eventClients.fetch_sub(1); });
    });

    int bound = port;
    // Keeps an older error out of the message below.
    errno = 0;
    if (port == 0) {
        bound = svr.bind_to_any_port(address);
    } else if (!svr.bind_to_port(address, port)) {
        bound = -1;
    }
    if (bound <= 0) {
        error = "cannot serve the live page on " + address + ":" + std::to_string(port) +
                (errno != 0 ? std::string(": ") + strerror(errno) : std::string());
        return false;
    }
    svr.WidenListenQueue();
    // Set before the thread starts, since the Host check reads both without a lock.
    m_address = address;
    m_port = static_cast<uint16_t>(bound);
    m_thread = std::thread([this] {
        m_impl->server.listen_after_bind();
        // Tells Stop that listening is over, even if it failed at once; otherwise Stop could wait
        // for ever.
        m_listenEnded = true;
    });
    return true;
}

// May be called again, or after a failed Start: with no thread to join it returns early.
void LiveServer::Stop() {
    m_stopping = true;
    m_state.Close();
    if (!m_thread.joinable()) return;
    // stop() only reaches a server that has begun to listen.
    while (!m_impl->server.is_running() && !m_listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_impl->server.stop();
    m_thread.join();
}

size_t LiveServer::OpenConnections() const { return m_impl->server.OpenConnections(); }

std::string LiveServer::Url() const { return "http://" + m_address + ":" + std::to_string(m_port) + "/"; }

}  // namespace ledsim

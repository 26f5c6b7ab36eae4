// Debian's Chromium started headless for a test, with a fresh profile, and
// spoken to through the DevTools protocol on its pipe (fds 3 and 4 of the
// browser, one JSON message per NUL-terminated record).
#ifndef TESTS_BROWSER_HEADLESS_CHROMIUM_H
#define TESTS_BROWSER_HEADLESS_CHROMIUM_H

#include <json/json.h>
#include <sys/types.h>

#include <string>

namespace browsertest {

// The browser named by $CHROMIUM, else chromium or chromium-browser on PATH;
// empty when there is none.
std::string FindChromium();

class HeadlessChromium {
public:
    HeadlessChromium() = default;
    // Ends the browser and removes its profile.
    ~HeadlessChromium();
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // Starts the browser on url and attaches to that page; false, with the
    // reason (and the browser's own last words) in error.
    bool Open(const std::string& binary, const std::string& url, std::string& error);

    // Evaluates a JavaScript expression in the page; value receives its
    // result by value.
    bool Evaluate(const std::string& expression, Json::Value& value, std::string& error);

    // Evaluates the expression until it is true, at most timeoutMs.
    bool WaitUntil(const std::string& expression, int timeoutMs, std::string& error);

private:
    // Sends one command and waits for its answer, skipping events.
    bool Call(const std::string& method, const Json::Value& params, Json::Value& result, std::string& error);
    bool Receive(Json::Value& message, int timeoutMs, std::string& error);
    std::string BrowserLog() const;

    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    std::string m_profile;
    std::string m_pending;  // bytes read after the last whole message
    std::string m_session;
    int m_nextId = 1;
};

}  // namespace browsertest

#endif

// The live page in a real browser: headless Chromium loads it before any
// frame, a frame then arrives at the emulator, and the canvas shows the lit
// LEDs where the frame and the effect model put them; a malformed frame is
// listed as such.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "block_glyphs.h"
#include "board_image.h"
#include "emulator.h"
#include "frame_client.h"
#include "headless_chromium.h"
#include "live_server.h"
#include "live_state.h"
#include "sim_options.h"
#include "wire_bytes.h"

namespace {

constexpr char kScreen[] = "127.0.17.40";
// Must stay kScreen plus the port: the canvas, the heading and the page's drawn table are all
// looked up by this exact text.
constexpr char kLabel[] = "127.0.17.40:10000";
constexpr int kWidth = 64, kHeight = 32;
constexpr int kAtMs = 320;  // the page is opened still, this long after each frame

// The centre pixel of every LED of the screen's canvas, r g b each, row by row.
std::string CentrePixels() {
    const ledsim::BoardStyle style;
    std::ostringstream js;
    // Reads the whole canvas with one getImageData call and picks the LED centres out of that
    // array afterwards.
    js << "(function () { var c = document.querySelector('canvas[data-screen=\"" << kLabel << "\"]');"
       << " var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; var xs = [";
    for (int x = 0; x < kWidth; ++x) js << (x ? "," : "") << ledsim::LedCentreX(style, x);
    js << "], ys = [";
    for (int y = 0; y < kHeight; ++y) js << (y ? "," : "") << ledsim::LedCentreY(style, y);
    // The answer starts with the canvas width and height, then holds three numbers per LED, so LED
    // (1,0) begins at index 5. The canvas data has four bytes per pixel, hence the factor 4; the
    // fourth, alpha, is left out.
    js << "]; var out = [c.width, c.height];"
       << " ys.forEach(function (y) { xs.forEach(function (x) { var i = (y * c.width + x) * 4;"
       << " out.push(d[i], d[i + 1], d[i + 2]); }); }); return out; })()";
    return js.str();
}

// The order matters: the page must be connected and showing its waiting notice before the frame is
// sent, so the picture has to reach a page that is already open.
TEST(LivePage, CanvasShowsTheFrameOnceItArrives) {
    const std::string chromium = browsertest::FindChromium();
    if (chromium.empty()) {
        GTEST_SKIP() << "no Chromium: install Debian's chromium (tools/setup.sh does) or name the browser in $CHROMIUM";
    }
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char dir[] = "/tmp/live-page-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string png = std::string(dir) + "/screen.png";

    ledsim::SimOptions options;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions({"--bind", kScreen, "--png", png}, options, error)) << error;
    tooltest::BlockGlyphs glyphs;
    std::ostringstream reports;
    ledsim::Emulator emulator(options, glyphs, reports);
    ASSERT_TRUE(emulator.Start(error)) << error;
    ledsim::LiveState live(emulator.Views());
    emulator.SetLiveState(&live);
    ledsim::LiveServer server(live);
    ASSERT_TRUE(server.Start(kScreen, 0, error)) << error;

    // Declared after the server, so when a failed ASSERT leaves the test early the browser is
    // ended before the server is destroyed.
    browsertest::HeadlessChromium browser;
    ASSERT_TRUE(browser.Open(chromium, server.Url() + "?at=" + std::to_string(kAtMs), error)) << error;
    // The && keeps the expression from throwing while window.ledsim does not exist yet, and !!
    // turns the result into a plain boolean.
    ASSERT_TRUE(browser.WaitUntil("!!(window.ledsim && window.ledsim.connected)", 15000, error)) << error;
    ASSERT_TRUE(
        browser.WaitUntil("!!document.querySelector('.screen h2') && "
                          "document.querySelector('.screen h2').textContent === '" +
                              std::string(kLabel) + "' && !document.querySelector('.waiting').hidden",
                          5000, error))
        << "the screen is listed, waiting for a frame: " << error;

    // "AB" in red at rest above; "C" in green moving in from the right below,
    // one LED per 10 ms: at 320 ms it is 32 LEDs from its place.
    Section still;
    still.text = "AB";
    still.colour = 1;
    Section moving;
    moving.text = "C";
    moving.colour = 2;
    moving.showCode = 97;
    // Rows 16 to 31, both included, are the lower half of the screen, so C cannot overlap AB.
    moving.yBegin = 16;
    moving.yEnd = 31;
    EXPECT_EQ(tooltest::SendFrame(kScreen, V6Frame({still, moving}, kWidth, kHeight), 3000).size(), 18u);
    ASSERT_TRUE(emulator.ReportNext(std::chrono::seconds(5))) << reports.str();
    // The pixels may only be read once this entry is 1; before that the canvas could still be
    // unpainted. The end of the test checks that it is still 1.
    ASSERT_TRUE(browser.WaitUntil("window.ledsim.drawn['" + std::string(kLabel) + "'] === 1", 10000, error)) << error;

    Json::Value pixels;
    ASSERT_TRUE(browser.Evaluate(CentrePixels(), pixels, error)) << error;
    const ledsim::BoardStyle style;
    // 2 + 3 * 64 * 32 = 6146 numbers. This is an ASSERT because the loop below indexes the array
    // without further checks.
    ASSERT_EQ(pixels.size(), 2u + 3u * kWidth * kHeight);
    EXPECT_EQ(pixels[0].asInt(), 2 * style.margin + kWidth * style.pitch);
    EXPECT_EQ(pixels[1].asInt(), 2 * style.margin + kHeight * style.pitch);
    // What the emulator's model shows at that moment, LED for LED.
    const std::vector<ledsim::ScreenView> views = live.Snapshot();
    ASSERT_TRUE(views[0].picture);
    // Uses the same kAtMs as the page's address, so model and canvas show the same moment of the
    // effect.
    const ledsim::LedGrid want = ledsim::ComposeScreen(*views[0].picture, kAtMs, ledsim::EffectClock::Repeating);
    // Checks the expected picture itself, since a blank model would agree with a blank canvas. At
    // 320 ms the left edge of C is at column 32: column 31 is still dark, and so is column 0, its
    // final place.
    ASSERT_TRUE(want.Lit(0, 0) && want.Lit(32, 16) && !want.Lit(31, 16) && !want.Lit(0, 16));
    size_t lit = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // LED (32,16) is number 16 * 64 + 32 = 1056, so its red value is at 2 + 3 * 1056 =
            // 3170.
            const Json::ArrayIndex i = 2 + 3 * static_cast<Json::ArrayIndex>(y * kWidth + x);
            const ledsim::Rgb got{static_cast<uint8_t>(pixels[i].asInt()), static_cast<uint8_t>(pixels[i + 1].asInt()),
                                  static_cast<uint8_t>(pixels[i + 2].asInt())};
            const ledsim::Rgb expect = want.Lit(x, y) ? ledsim::LedColour(want.Colour(x, y)) : style.unlit;
            lit += want.Lit(x, y);
            // wrong is raised only on a mismatch, because && stops early on a match. Every
            // mismatch is counted but only the first five are printed.
            if (!(got == expect) && wrong++ < 5) {
                ADD_FAILURE() << "LED (" << x << "," << y << "): canvas " << int(got.r) << "," << int(got.g) << ","
                              << int(got.b) << ", expected " << int(expect.r) << "," << int(expect.g) << ","
                              << int(expect.b);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
    // AB covers 16 x 16 and C 8 x 16 LEDs, 384 in all. C spans columns 32 to 39 at this moment, so
    // none of it is cut off.
    EXPECT_EQ(lit, 16u * 16 + 8u * 16) << "AB and C, whole boxes";

    Json::Value text;
    ASSERT_TRUE(browser.Evaluate("document.querySelector('.reports pre').textContent", text, error)) << error;
    // rfind with start position 0 can only match at the beginning, which makes this a test for the
    // prefix.
    EXPECT_EQ(text.asString().rfind("frame 1: V6, ", 0), 0u) << text.asString();

    // A malformed frame is listed, marked, and the picture stays.
    const std::vector<uint8_t> bad = WithBrokenTail(V6Frame({still}, kWidth, kHeight));
    tooltest::SendFrame(kScreen, bad, 3000);
    ASSERT_TRUE(emulator.ReportNext(std::chrono::seconds(5)));
    // The entry has to exist before its text is read, or the next expression would fail on a null
    // element.
    ASSERT_TRUE(browser.WaitUntil("!!document.querySelector('.reports li.malformed')", 10000, error)) << error;
    ASSERT_TRUE(browser.Evaluate("document.querySelector('.reports li.malformed pre').textContent", text, error));
    EXPECT_NE(text.asString().find("frame 2: malformed V6 frame"), std::string::npos) << text.asString();
    Json::Value drawn;
    ASSERT_TRUE(browser.Evaluate("window.ledsim.drawn['" + std::string(kLabel) + "']", drawn, error)) << error;
    EXPECT_EQ(drawn.asInt(), 1);

    server.Stop();
    // rmdir removes only an empty directory, so the picture has to go first.
    remove(png.c_str());
    rmdir(dir);
}

// An event stream held open by another client, on a server that serves one
// at a time.
int HoldEventStream(const std::string& address, uint16_t port) {
    // SOCK_CLOEXEC keeps this socket out of the browser started later. With a copy inherited
    // there, closing the descriptor in the test would not end the connection.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    const std::string request = "GET /events HTTP/1.1\r\nHost: " + address + ":" + std::to_string(port) + "\r\n\r\n";
    // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE that would kill
    // the test. A partly sent request counts as a failure too.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        close(fd);
        return -1;
    }
    // The caller owns the descriptor, and the stream stays taken until it is closed. The server's
    // reply is not read here.
    return fd;
}

// A page the emulator turns away while its event streams are all taken
// connects once one is free again, without being reloaded.
TEST(LivePage, ConnectsOnceAnEventStreamIsFree) {
    const std::string chromium = browsertest::FindChromium();
    if (chromium.empty()) GTEST_SKIP() << "no Chromium";
    ledsim::SimOptions options;
    std::string error;
    ASSERT_TRUE(ledsim::ParseSimOptions({"--bind", "127.0.17.41"}, options, error)) << error;
    tooltest::BlockGlyphs glyphs;
    std::ostringstream reports;
    ledsim::Emulator emulator(options, glyphs, reports);
    ASSERT_TRUE(emulator.Start(error)) << error;
    ledsim::LiveState live(emulator.Views());
    emulator.SetLiveState(&live);
    ledsim::LiveLimits limits;
    limits.eventClients = 1;
    ledsim::LiveServer server(live, limits);
    ASSERT_TRUE(server.Start("127.0.17.41", 0, error)) << error;
    // Has to come before the browser opens, or the page could take the only stream itself.
    const int held = HoldEventStream("127.0.17.41", server.Port());
    ASSERT_GE(held, 0);

    browsertest::HeadlessChromium browser;
    ASSERT_TRUE(browser.Open(chromium, server.Url(), error)) << error;
    // Waiting for this status shows that the page was turned away and is not merely slow to load.
    ASSERT_TRUE(
        browser.WaitUntil("!!document.getElementById('status') && window.ledsim && "
                          "document.getElementById('status').textContent === 'reconnecting'",
                          15000, error))
        << error;
    Json::Value connected;
    ASSERT_TRUE(browser.Evaluate("!!window.ledsim.connected", connected, error)) << error;
    EXPECT_FALSE(connected.asBool());
    // Frees the only stream. Nothing reloads the page after this, so it has to connect by its own
    // retry within the 10 seconds.
    close(held);
    EXPECT_TRUE(browser.WaitUntil("!!window.ledsim.connected", 10000, error)) << error;
    server.Stop();
}

}  // namespace

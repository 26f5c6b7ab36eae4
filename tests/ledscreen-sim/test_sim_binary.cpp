// ledscreen-sim as a user runs it: a frame sent over TCP is summarised,
// answered and drawn; a malformed one is named and answered; --close reads
// nothing; a frame still incomplete at the documented deadline is cut off, and
// a peer still there 1 s after the answer is closed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "frame_client.h"
#include "run_command.h"
#include "wire_bytes.h"

namespace {

// Runs the built emulator at SIM_PATH as a child process and judges it from outside: by its exit
// status, the bytes it sends back, the text it prints and the files it leaves. The connection
// tests share one order: start the command, connect, send a frame, read what comes back, close,
// then call Finish, which gives the exit status and fills the output string. The table-driven test
// covers the reply modes, OneFrameIn serves the tests that look at the working folder, and the
// deadline tests time how long the screen holds a connection. Each run that listens has a loopback
// address of its own, so the fixed port 10000 does not collide between them.
bool IsPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, sizeof sig);
    // The stream turns false when fewer than 8 bytes could be read, so a missing or truncated file
    // counts as no PNG.
    return in && std::string(sig, 8) == "\x89PNG\r\n\x1a\n";
}

// One row of the table: what to add to the command line and send, then what the run must yield. A
// replyBytes of 0 means silence is expected, and picture says whether screen-1.png must exist as a
// PNG afterwards.
struct SimRunCase {
    const char* name;
    const char* address;
    std::vector<std::string> extraArgs;
    // Held as a function and called inside the test body, so the frame is built when the case runs
    // and not when the table is set up.
    std::function<std::vector<uint8_t>()> frame;
    int exitStatus;
    size_t replyBytes;
    bool picture;
    std::vector<std::string> printed;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would show the
// struct as raw bytes.
void PrintTo(const SimRunCase& c, std::ostream* os) { *os << c.name; }

// The four text bytes come back in the GoodFrame case as "4 text bytes", printed there as six
// bytes of UTF-8. The whole frame is 109 bytes long, a length the expected reports quote, so
// changing the text or size here means changing those too.
std::vector<uint8_t> GoodFrame() {
    Section s;
    s.text = "\xD6\xD0\xCE\xC4";
    return V6Frame({s}, 64, 16);
}

class SimBinary : public ::testing::TestWithParam<SimRunCase> {};

TEST_P(SimBinary, OneConnection) {
    const SimRunCase& c = GetParam();
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/sim-run-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // {n} is passed on unexpanded; the emulator puts the frame number there, so the single frame
    // of a --once run lands in screen-1.png.
    const std::string png = std::string(dir) + "/screen-{n}.png";
    std::vector<std::string> args = {"--once", "--bind", c.address, "--png", png};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    tooltest::RunningCommand sim(tooltest::CommandLine(SIM_PATH, args));
    ASSERT_TRUE(sim.Started());

    int fd = tooltest::ConnectWhenListening(c.address);
    std::string output;
    if (fd < 0) {
        // Finish comes before FAIL because it fills output, which the message then shows.
        sim.Finish(output);
        FAIL() << "the emulator did not listen on " << c.address << ":10000; it printed:\n" << output;
    }
    const std::vector<uint8_t> frame = c.frame();
    // With --close the emulator may have closed already; what it read is checked below.
    ssize_t sent = send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    (void)sent;
    // Where an answer is due the wait is 3000 ms; where none is, 300 ms keeps the silent cases
    // short.
    const std::vector<uint8_t> reply = tooltest::ReadReply(fd, c.replyBytes > 0 ? 3000 : 300);
    // Closing before Finish lets the emulator see its peer leave. A peer that stays is held for a
    // further second and reported in an extra line, as the last deadline test shows.
    close(fd);
    const int status = sim.Finish(output);

    EXPECT_EQ(status, c.exitStatus) << output;
    EXPECT_EQ(reply.size(), c.replyBytes) << output;
    if (c.replyBytes == 18) {
        EXPECT_EQ(reply[0], 0x55);
        EXPECT_EQ(reply[17], 0x0A);
    }
    for (const std::string& p : c.printed)
        EXPECT_NE(output.find(p), std::string::npos) << "missing: " << p << "\n" << output;
    const std::string picture = std::string(dir) + "/screen-1.png";
    // Compared in both directions: the malformed and --close cases fail if a picture does appear.
    EXPECT_EQ(IsPng(picture), c.picture) << output;
    if (c.picture) {
        EXPECT_NE(output.find("picture: " + picture), std::string::npos) << output;
    }
    // The picture has to go first, since rmdir removes only an empty folder. Where no picture was
    // made, remove just fails and the result is ignored.
    remove(picture.c_str());
    rmdir(dir);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SimBinary,
    ::testing::Values(
        SimRunCase{"GoodFrame",
                   "127.0.9.10",
                   {},
                   GoodFrame,
                   0,
                   18,
                   true,
                   {"listening on 127.0.9.10:10000", "frame 1: V6, 109-byte frame, screen 64 x 16",
                    "4 text bytes: \"\xE4\xB8\xAD\xE6\x96\x87\"", "answered 18 bytes", "stopped after 1 frame"}},
        SimRunCase{"MalformedFrameIsNamedAndStillAnswered",
                   "127.0.9.11",
                   {},
                   [] {
                       std::vector<uint8_t> f = GoodFrame();
                       // Damages the tail without changing the length: in 109 bytes this is
                       // f[107], and f[108] stays as it was. The report shows the pair with the
                       // last byte first, hence "tail is 0x0A0E".
                       f[f.size() - 2] = 0x0E;
                       return f;
                   },
                   1,
                   18,
                   false,
                   {"frame 1: malformed V6 frame, 109 bytes received: tail is 0x0A0E",
                    "picture unchanged: nothing to show"}},
        SimRunCase{"NoReplyReadsTheFrameAndStaysSilent",
                   "127.0.9.12",
                   {"--no-reply"},
                   GoodFrame,
                   0,
                   0,
                   true,
                   {"never answers", "frame 1: V6", "not answered"}},
        SimRunCase{"CloseReadsNothing",
                   "127.0.9.13",
                   {"--close"},
                   GoodFrame,
                   0,
                   0,
                   false,
                   {"closes each connection at once", "connection 1: closed at once, nothing read"}}),
    [](const ::testing::TestParamInfo<SimRunCase>& i) { return std::string(i.param.name); });
// clang-format on

// The emulator run in a folder of its own on address, with args, until the one
// frame sent to it is reported; what it printed.
std::string OneFrameIn(const std::string& folder, const char* address, std::vector<std::string> args) {
    // Inserted at the front, so the caller's own options follow --bind and apply to that screen.
    args.insert(args.begin(), {"--once", "--bind", address});
    // The cd makes the folder the emulator's working directory, so a file written under a relative
    // path would show up in FilesIn. SIM_PATH is resolved after the cd too, so a relative one
    // would be looked up from that folder.
    tooltest::RunningCommand sim("cd " + tooltest::ShellQuote(folder) + " && " + tooltest::CommandLine(SIM_PATH, args));
    std::string output;
    const int fd = tooltest::ConnectWhenListening(address);
    if (fd < 0) {
        sim.Finish(output);
        // FAIL() returns without a value and cannot be used in a function that returns a string,
        // so the failure is recorded and the output returned by hand.
        ADD_FAILURE() << "the emulator did not listen on " << address << "; it printed:\n" << output;
        return output;
    }
    const std::vector<uint8_t> frame = GoodFrame();
    EXPECT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    EXPECT_EQ(tooltest::ReadReply(fd, 3000).size(), 18u);
    close(fd);
    // Finish runs as part of the comparison, before the message is built, so output is already
    // filled when it is streamed.
    EXPECT_EQ(sim.Finish(output), 0) << output;
    return output;
}

// The names come in the order readdir gives them. A folder that cannot be opened yields an empty
// list, the same as an empty one.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (struct dirent* e = readdir(d)) {
            // Even an empty folder lists these two entries, and the tests compare the result with
            // an empty vector.
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

TEST(SimBinaryFiles, NoPictureUnlessAsked) {
    char dir[] = "/tmp/sim-run-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string output = OneFrameIn(dir, "127.0.64.30", {});
    EXPECT_NE(output.find("frame 1: V6"), std::string::npos) << output;
    // The bare word is searched for, so neither a "picture: ..." line nor "picture unchanged" may
    // appear when --png is not given.
    EXPECT_EQ(output.find("picture"), std::string::npos) << output;
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>()) << "the emulator wrote into the folder it runs in";
    rmdir(dir);
}

// --tty to a pipe: the screen drawn at rest as plain text, not one escape sequence.
TEST(SimBinaryFiles, TerminalViewOnAPipeIsPlainText) {
    char dir[] = "/tmp/sim-run-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string output = OneFrameIn(dir, "127.0.64.31", {"--tty"});
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_NE(output.find("127.0.64.31:10000  answers each frame with 18 bytes  frame 1\n"), std::string::npos)
        << output;
    // These are the first two of the three UTF-8 bytes shared by U+2580 to U+25BF, so the check
    // holds for whichever block characters are drawn.
    EXPECT_NE(output.find("\xE2\x96"), std::string::npos) << "the LEDs drawn as blocks\n" << output;
    EXPECT_NE(output.find("  frame 1: V6, 109-byte frame"), std::string::npos) << output;
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>());
    rmdir(dir);
}

// The command line's screens keep the documented frame deadline, 3 s from the
// connection's opening: a sender that stops halfway is cut off there, unanswered.
TEST(SimBinaryDeadlines, AFrameStillIncompleteAfterThreeSecondsIsCutOff) {
    tooltest::RunningCommand sim(
        tooltest::CommandLine(SIM_PATH, {"--once", "--bind", "127.0.61.40", "--png", "/tmp/sim-cut-{n}.png"}));
    ASSERT_TRUE(sim.Started());
    const int fd = tooltest::ConnectWhenListening("127.0.61.40");
    std::string output;
    if (fd < 0) {
        sim.Finish(output);
        FAIL() << "the emulator did not listen on 127.0.61.40:10000; it printed:\n" << output;
    }
    // Taken once the connection is up, so the emulator's own 3000 ms may have begun slightly
    // earlier; the lower bound of 2900 ms allows for that.
    const auto opened = std::chrono::steady_clock::now();
    const std::vector<uint8_t> frame = GoodFrame();
    // 30 of the 109 bytes, and the socket then stays open, so only the screen's deadline can end
    // the wait.
    EXPECT_EQ(send(fd, frame.data(), 30, MSG_NOSIGNAL), 30);
    std::vector<uint8_t> reply;
    // The 8000 ms limit lies beyond the 6000 ms upper bound, so a late close is still measured and
    // not just missed.
    const bool closed = tooltest::ReadUntilClosed(fd, 8000, reply);
    const auto heldMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count();
    close(fd);
    const int status = sim.Finish(output);

    EXPECT_TRUE(closed) << output;
    EXPECT_GE(heldMs, 2900);
    EXPECT_LT(heldMs, 6000);
    EXPECT_TRUE(reply.empty());
    // A frame cut short counts as malformed, so the run ends with 1 like the damaged-tail case.
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("frame 1: malformed V6 frame, 30 bytes received"), std::string::npos) << output;
    EXPECT_NE(output.find("  not answered: the frame was not whole 3000 ms after the connection opened; the screen "
                          "closed it\n"),
              std::string::npos)
        << output;
}

// The close deadline, 1 s from the answer: a peer that reads the answer and
// keeps the connection open is closed by the screen then, not sooner and not
// at the frame's 3 s (the bounds leave room for a loaded machine).
TEST(SimBinaryDeadlines, APeerThatKeepsTheConnectionOpenAfterTheAnswerIsClosedAfterOneSecond) {
    tooltest::RunningCommand sim(tooltest::CommandLine(SIM_PATH, {"--once", "--bind", "127.0.71.40"}));
    ASSERT_TRUE(sim.Started());
    const int fd = tooltest::ConnectWhenListening("127.0.71.40");
    std::string output;
    if (fd < 0) {
        sim.Finish(output);
        FAIL() << "the emulator did not listen on 127.0.71.40:10000; it printed:\n" << output;
    }
    const std::vector<uint8_t> frame = GoodFrame();
    EXPECT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    const std::vector<uint8_t> answer = tooltest::ReadReply(fd, 3000);
    // Timed from the answer's arrival, not from the connection's opening, because the close
    // deadline counts from the answer.
    const auto answered = std::chrono::steady_clock::now();
    std::vector<uint8_t> after;
    const bool closed = tooltest::ReadUntilClosed(fd, 5000, after);
    const auto heldMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - answered).count();
    close(fd);
    const int status = sim.Finish(output);

    EXPECT_EQ(answer.size(), 18u) << output;
    EXPECT_TRUE(closed) << output;
    // The window surrounds 1000 ms, and its top of 2500 ms stays under the 3000 ms frame deadline,
    // so a close at that later time would not pass.
    EXPECT_GE(heldMs, 800) << output;
    EXPECT_LE(heldMs, 2500) << output;
    EXPECT_TRUE(after.empty()) << "nothing after the answer";
    // Being closed by the screen after a good frame is no failure: the status stays 0, unlike the
    // cut-off frame's 1.
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("frame 1: V6, 109-byte frame"), std::string::npos) << output;
    EXPECT_NE(output.find("\n  answered 18 bytes\n  the peer kept the connection open; the screen closed it 1000 ms "
                          "after the answer\n"),
              std::string::npos)
        << output;
}

TEST(SimBinaryArguments, BadArgumentsExitTwoWithOneLineAndAPointerToTheHelp) {
    const tooltest::CommandResult r = tooltest::Run(SIM_PATH, {"--size", "wide"});
    // The whole output is compared, so an additional line, such as a "listening on" report, would
    // fail the test.
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output,
              "ledscreen-sim: --size: expected WIDTHxHEIGHT with each side from 1 to 65535, got wide\n"
              "Try 'ledscreen-sim --help' for more information.\n");
}

}  // namespace

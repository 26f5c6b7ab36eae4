// The dissector on what the plugin really sends: ledctl shows the example
// documents and documents with every effect, in both generations, to
// ledscreen-sim on a loopback address, and a test sender gives it one frame
// in several TCP segments. tcpdump captures port 10000 on lo; tshark reads
// the capture with the dissector, and every frame is compared field by field
// with the emulator's decoder reading the same connection's bytes.
//
// Capturing needs root (as in CI). Without it, only the second test runs:
// the bytes a stand-in screen (the emulator's listener) received, written
// into a capture with text2pcap.
#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "capture_reader.h"
#include "crafted_frames.h"
#include "frame_agreement.h"
#include "frame_client.h"
#include "run_command.h"
#include "standin_screen.h"
#include "tcp_closes.h"
#include "wireshark_fixture.h"

namespace {

using wiretest::Message;

const char kCaptured[] = "127.0.60.10";  // ledscreen-sim under tcpdump
const char kReceived[] = "127.0.60.11";  // a stand-in screen in the test

// A document with one line per show mode a document can give: static,
// flash, felt, up, right, down and snow (which has no code on the screens),
// each in another colour, some with hanzi.
std::string EveryEffectDocument(const std::string& treaty) {
    struct Line {
        int mode;
        const char* colour;
        const char* text;
    };
    const Line lines[] = {
        {1, "255,0,0", "Static"}, {6, "0,255,0", "Flash \xE9\x97\xAA"},
        {14, "0,0,255", "Felt"},  {15, "255,255,0", "Up \xE4\xB8\x8A"},
        {16, "255,0,0", "Right"}, {17, "0,255,0", "Down"},
        {7, "10,20,30", "Snow"},
    };
    std::string contents;
    int y = 0;
    for (const Line& l : lines) {
        std::string rgb = l.colour;
        const size_t a = rgb.find(','), b = rgb.rfind(',');
        if (!contents.empty()) contents += ",";
        contents += "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"" + std::string(l.text) +
                    "\"}],\"fontConfig\":{\"color\":{\"red\":" + rgb.substr(0, a) +
                    ",\"green\":" + rgb.substr(a + 1, b - a - 1) + ",\"blue\":" + rgb.substr(b + 1) +
                    "},\"size\":16},\"showConfig\":{\"showMode\":" + std::to_string(l.mode) +
                    ",\"horAlign\":0},\"textArea\":{\"x\":0,\"y\":" + std::to_string(y) +
                    ",\"regionWidth\":128,\"regionHeight\":16}}}";
        y += 16;
    }
    return "{\"params\":{\"width\":128,\"height\":" + std::to_string(y) + ",\"treatyTypeId\":\"" + treaty +
           "\",\"showConfig\":{\"showMode\":1,\"horAlign\":0},\"contents\":[" + contents + "]}}";
}

// The example documents and the two documents of every effect, in the folder.
std::vector<std::string> Documents(const tooltest::TempFolder& folder) {
    std::vector<std::string> docs;
    if (DIR* d = opendir(EXAMPLES_DIR)) {
        while (struct dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
                docs.push_back(std::string(EXAMPLES_DIR) + "/" + name);
            }
        }
        closedir(d);
    }
    std::sort(docs.begin(), docs.end());
    docs.push_back(folder.Write("every-effect-v6.json", EveryEffectDocument("trt8")));
    docs.push_back(folder.Write("every-effect-v5.json", EveryEffectDocument("T1")));
    return docs;
}

tooltest::CommandResult ShowAll(const std::string& target, const std::vector<std::string>& docs) {
    std::vector<std::string> args = {"show", "--wait", "5", "--target", target};
    args.insert(args.end(), docs.begin(), docs.end());
    return tooltest::Run(LEDCTL_PATH, args);
}

// A frame sent in pieces, each its own segment (no coalescing, a pause
// between them); the answer is read as the plugin reads it.
Bytes SendInPieces(const std::string& address, const Bytes& frame, const std::vector<size_t>& cuts) {
    const int fd = tooltest::ConnectWhenListening(address);
    if (fd < 0) return {};
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(frame.size());
    for (size_t to : ends) {
        const ssize_t sent = send(fd, frame.data() + from, to - from, MSG_NOSIGNAL);
        if (sent != static_cast<ssize_t>(to - from)) break;
        from = to;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    const Bytes reply = tooltest::ReadReply(fd, 3000);
    close(fd);
    return reply;
}

Bytes SplitFrame() {
    return V6Frame({wiretest::TextSection("Split " + std::string(wiretest::kZhongwenGb), 6, 2),
                    wiretest::TextSection("over segments", 1, 1)},
                   128, 32);
}

// Generation and effect name of every section of the frames.
std::set<std::pair<std::string, std::string>> EffectsSeen(const std::vector<Message>& frames) {
    std::set<std::pair<std::string, std::string>> seen;
    for (const Message& m : frames) {
        for (const wiretest::Fields& s : m.sections) {
            seen.insert({m.Field("ledscreen.generation"), s.at("ledscreen.section.effect_name")});
        }
    }
    return seen;
}

void ExpectEveryEffect(const std::vector<Message>& frames) {
    const std::set<std::pair<std::string, std::string>> seen = EffectsSeen(frames);
    for (const char* gen : {"V5", "V6"}) {
        for (const char* effect : {"static", "flash", "felt", "up", "right", "down", "none"}) {
            EXPECT_EQ(seen.count({gen, effect}), 1u) << gen << " " << effect << " was not among the frames";
        }
    }
}

// Connections of the capture so far that carried a frame and got 18 bytes back.
size_t AnsweredConnections(const std::string& pcap) {
    std::vector<wiretest::TcpConnection> connections;
    std::string error;
    if (!wiretest::ReadTcpConnections(pcap, 10000, connections, error)) return 0;
    return static_cast<size_t>(std::count_if(
        connections.begin(), connections.end(),
        [](const wiretest::TcpConnection& c) { return !c.toScreen.empty() && c.fromScreen.size() == 18; }));
}

// Connections of the capture so far that carried bytes to the screen and
// were closed by both sides.
size_t ClosedConnections(const std::string& pcap) {
    std::vector<wiretest::TcpClose> connections;
    std::string error;
    if (!wiretest::ReadTcpCloses(pcap, 10000, connections, error)) return 0;
    return static_cast<size_t>(std::count_if(connections.begin(), connections.end(), [](const wiretest::TcpClose& c) {
        return c.bytesToScreen > 0 && c.finToScreen && c.finFromScreen;
    }));
}

std::string Listing(const std::vector<wiretest::TcpConnection>& connections) {
    std::string out;
    for (size_t i = 0; i < connections.size(); ++i) {
        const wiretest::TcpConnection& c = connections[i];
        out += "  " + std::to_string(i) + ": " + c.clientAddress + ":" + std::to_string(c.clientPort) + " -> " +
               c.screenAddress + ":" + std::to_string(c.screenPort) + ", " + std::to_string(c.toScreen.size()) +
               " bytes in " + std::to_string(c.toScreenSegments) + " segments, " + std::to_string(c.fromScreen.size()) +
               " back\n";
    }
    return out;
}

std::string Which(const char* program) {
    tooltest::CommandResult r = tooltest::Run("/bin/sh", {"-c", std::string("command -v ") + program});
    while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == ' ')) r.output.pop_back();
    return r.status == 0 ? r.output : std::string();
}

TEST(LiveCapture, TcpdumpOnLoopbackAgreesWithTheDecoder) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string tcpdump = Which("tcpdump");
    ASSERT_FALSE(tcpdump.empty()) << "tcpdump is not installed (tools/setup.sh installs it)";
    const std::string pcap = folder.Path() + "/live.pcap";
    const std::vector<std::string> docs = Documents(folder);
    ASSERT_EQ(docs.size(), 6u) << "the examples folder changed: four documents expected";

    tooltest::SpawnedCommand sim(SIM_PATH, {"--bind", kCaptured, "--png", folder.Path() + "/screen-{n}.png"});
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(sim.WaitFor("listening on", std::chrono::seconds(10))) << sim.Output();
    // -B: with whole packets (-s 0) tcpdump's default 2 MiB buffer holds only
    // a few of them, and on a loaded machine the kernel drops the rest.
    tooltest::SpawnedCommand dump(tcpdump, {"-i", "lo", "-n", "-U", "--immediate-mode", "-s", "0", "-B", "65536", "-w",
                                            pcap, std::string("host ") + kCaptured + " and tcp port 10000"});
    ASSERT_TRUE(dump.Started());
    if (!dump.WaitFor("listening on", std::chrono::seconds(10))) {
        dump.Finish();
        if (geteuid() != 0) GTEST_SKIP() << "tcpdump cannot capture here (not root): " << dump.Output();
        FAIL() << "tcpdump did not start capturing: " << dump.Output();
    }

    const tooltest::CommandResult shown = ShowAll(kCaptured, docs);
    EXPECT_EQ(shown.status, 0) << shown.output;
    const Bytes split = SplitFrame();
    EXPECT_EQ(SendInPieces(kCaptured, split, {7, 60, 120}), screen::DefaultReply());

    // The emulator reports a frame once its connection has ended; stopped
    // before that, it has not counted the last one. A sender that returned
    // has not seen the connection closed on the emulator's side.
    const size_t expected = docs.size() + 1;
    EXPECT_TRUE(sim.WaitFor("frame " + std::to_string(expected) + ": ", std::chrono::seconds(45)))
        << "the emulator did not report the last connection:\n"
        << sim.Output();
    // tcpdump writes each packet as it takes it (-U, immediate mode) but
    // drops what it has not taken yet when it is stopped: wait until the
    // file holds every frame, its answer and both sides' FIN, then stop it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while ((AnsweredConnections(pcap) < expected || ClosedConnections(pcap) < expected) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(ClosedConnections(pcap), expected) << "tcpdump did not see every connection closed";
    dump.Signal(SIGINT);
    EXPECT_EQ(dump.Finish(), 0) << dump.Output();
    sim.Signal(SIGINT);
    EXPECT_EQ(sim.Finish(), 0) << sim.Output();
    EXPECT_NE(sim.Output().find("stopped after " + std::to_string(docs.size() + 1) + " frames"), std::string::npos)
        << sim.Output();

    std::vector<wiretest::TcpConnection> connections;
    std::string error;
    ASSERT_TRUE(wiretest::ReadTcpConnections(pcap, 10000, connections, error)) << error;
    const wiretest::TsharkRun run = wiretest::RunTshark(pcap);
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<Message> frames = wiretest::OfKind(run, Message::Kind::Frame);
    const std::vector<Message> answers = wiretest::OfKind(run, Message::Kind::Answer);

    size_t compared = 0;
    bool sawSplit = false;
    for (size_t i = 0; i < connections.size(); ++i) {
        const wiretest::TcpConnection& c = connections[i];
        if (c.toScreen.empty()) continue;  // a connection that carried no frame
        const std::string label = "connection " + std::to_string(i) + " from port " + std::to_string(c.clientPort);
        std::vector<const Message*> mine;
        for (const Message& m : frames) {
            if (m.stream == static_cast<int>(i)) mine.push_back(&m);
        }
        ASSERT_EQ(mine.size(), 1u) << label;
        wiretest::ExpectSameFrame(*mine[0], screen::DecodeFrame(c.toScreen), label);
        ++compared;
        if (c.toScreenSegments >= 3) {
            sawSplit = true;
            EXPECT_EQ(c.toScreen, split) << label;
        }
        EXPECT_EQ(c.fromScreen, screen::DefaultReply()) << label;
        EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                                [&](const Message& a) { return a.stream == static_cast<int>(i); }),
                  1)
            << label;
    }
    EXPECT_EQ(compared, expected) << "the capture's connections:\n" << Listing(connections) << dump.Output();
    EXPECT_TRUE(sawSplit) << "the split frame did not arrive in several segments";
    EXPECT_EQ(frames.size(), compared);
    ExpectEveryEffect(frames);
}

TEST(ReceivedBytes, WrittenWithText2pcapAgreeWithTheDecoder) {
    const tooltest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::vector<std::string> docs = Documents(folder);
    screen::StandinScreen screenListener(kReceived);
    ASSERT_TRUE(screenListener.Start()) << screenListener.LastError();
    const tooltest::CommandResult shown = ShowAll(kReceived, docs);
    EXPECT_EQ(shown.status, 0) << shown.output;
    ASSERT_TRUE(screenListener.WaitForFrames(docs.size(), std::chrono::seconds(10)));
    const std::vector<screen::ReceivedFrame> received = screenListener.Frames();
    screenListener.Stop();
    ASSERT_EQ(received.size(), docs.size());

    std::vector<Message> frames;
    for (size_t i = 0; i < received.size(); ++i) {
        const std::string label = docs[i].substr(docs[i].rfind('/') + 1);
        const std::string pcap = folder.Path() + "/received-" + std::to_string(i) + ".pcap";
        std::string error;
        ASSERT_TRUE(wiretest::WriteCapture(pcap, {{true, received[i].raw}, {false, screen::DefaultReply()}},
                                           wiretest::CaptureEnds(), error))
            << error;
        const wiretest::TsharkRun run = wiretest::RunTshark(pcap);
        remove(pcap.c_str());
        ASSERT_TRUE(run.ok) << run.error;
        const std::vector<Message> mine = wiretest::OfKind(run, Message::Kind::Frame);
        ASSERT_EQ(mine.size(), 1u) << label;
        wiretest::ExpectSameFrame(mine[0], received[i].decoded, label);
        frames.push_back(mine[0]);
    }
    ExpectEveryEffect(frames);
}

}  // namespace

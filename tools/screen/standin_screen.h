// A stand-in screen for tests: listens on a loopback address, takes one
// frame per connection, answers 18 bytes once it is whole (or misbehaves on
// request) and decodes it as connection_judge.h reads a connection: the
// frame, a V5 frame's padding, the bytes after them. Every frame is kept, raw
// and decoded, in the order the frames completed.
//
//   screen::StandinScreen screen("127.0.5.7");       // port 10000
//   ASSERT_TRUE(screen.Start()) << screen.LastError();
//   ... the code under test sends a frame to 127.0.5.7:10000 ...
//   ASSERT_TRUE(screen.WaitForFrames(1, std::chrono::seconds(5)));
//   screen::ReceivedFrame got = screen.Frames()[0];
//   EXPECT_TRUE(got.decoded.ok) << got.decoded.error;
//   EXPECT_EQ(got.decoded.frame.program.sections[0].text, "AB");
//
// One thread serves up to kMaxConnections connections side by side; more
// wait in the listen queue until one ends. Each connection has deadlines: its
// whole frame must arrive within frameDeadlineMs of the accept (else the screen
// closes it without an answer), and after a whole answer the peer has
// closeDeadlineMs to close (else the screen closes it). So a slow or silent
// sender holds only its own connection, and that for a bounded time.
//
// Instead of waiting for frames, a program can be called as each connection
// ends (SetConnectionHandler). Connections are handed over in the order their
// frames completed (the frame was whole, cut off, or the peer closed), each
// once its connection has ended: a frame that completed later is not handed
// over before an earlier one.
#ifndef SCREEN_STANDIN_SCREEN_H
#define SCREEN_STANDIN_SCREEN_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame_decoder.h"

namespace screen {

// The 18-byte answer a screen gives to a frame.
std::vector<uint8_t> DefaultReply();

struct Behaviour {
    enum class Mode {
        Answer,        // read the frame, answer the reply
        NeverAnswer,   // read the frame, keep the connection open, never answer
        AnswerPartly,  // read the frame, answer the first partialBytes, then stall
        CloseAtOnce,   // close each connection as soon as it is accepted
    };
    Mode mode = Mode::Answer;
    std::vector<uint8_t> reply = DefaultReply();
    int answerDelayMs = 0;    // pause between reading the frame and answering
    size_t pieceBytes = 0;    // answer in pieces of this size (0: in one piece)
    int pieceGapMs = 0;       // pause between two pieces
    size_t partialBytes = 5;  // for AnswerPartly
    int holdMs = 5000;        // NeverAnswer, AnswerPartly: how long the silent connection is kept for the peer to close
    int frameDeadlineMs = 3000;  // from the accept to the whole frame; then closed without an answer
    int closeDeadlineMs = 1000;  // from the whole answer to the peer's close; then closed by the screen
};

struct ReceivedFrame {
    size_t connection = 0;     // accept order, from 0
    std::vector<uint8_t> raw;  // every byte read as the frame (V5: with its padding to 536)
    DecodeResult decoded;
    size_t bytesAfterFrame = 0;  // bytes the peer sent after the frame before it closed
    size_t replyBytesSent = 0;
    bool peerClosed = false;           // the peer closed (rather than the screen)
    bool frameDeadlinePassed = false;  // the frame was not whole in time: closed without an answer
    bool closeDeadlinePassed = false;  // the peer kept the connection open past the hold or the close deadline
};

class StandinScreen {
public:
    static constexpr uint16_t kDefaultPort = 10000;
    static constexpr size_t kMaxConnections = 16;

    explicit StandinScreen(std::string address = "127.0.0.1", uint16_t port = kDefaultPort,
                           Behaviour behaviour = Behaviour());
    ~StandinScreen();
    StandinScreen(const StandinScreen&) = delete;
    StandinScreen& operator=(const StandinScreen&) = delete;

    // Binds (SO_REUSEADDR), listens and starts the screen's thread. Port 0
    // takes any free port; Port() then tells which.
    bool Start();
    // Ends the screen's thread; the connections in progress end at once and
    // are handed over as they stand.
    void Stop();
    const std::string& LastError() const { return m_lastError; }
    const std::string& Address() const { return m_address; }
    uint16_t Port() const { return m_port; }

    // Applies to the connections accepted from now on.
    void SetBehaviour(const Behaviour& behaviour);

    // Called on the screen's thread as each connection ends, with what was
    // read (raw empty when nothing came, as for a status probe), in the order
    // described above. With a handler, frames go to it and are not kept for
    // Frames(); connections are still counted. Set it before Start.
    using ConnectionHandler = std::function<void(const ReceivedFrame&)>;
    void SetConnectionHandler(ConnectionHandler handler) { m_onConnection = std::move(handler); }

    std::vector<ReceivedFrame> Frames() const;
    // True once at least n frames were kept; a frame is kept when its
    // connection has ended.
    bool WaitForFrames(size_t n, std::chrono::milliseconds timeout) const;
    size_t Connections() const;
    // True once at least n connections were accepted and finished with.
    bool WaitForConnections(size_t n, std::chrono::milliseconds timeout) const;
    void Clear();

private:
    struct Connection;

    void Loop();
    void Accept();
    // Takes the connection as far as it can go without waiting; true once it has ended.
    bool Advance(Connection& c, bool readable);
    void EndFrame(Connection& c);
    void Finish(Connection& c);
    void HandOver();

    std::string m_address;
    uint16_t m_port;
    Behaviour m_behaviour;
    std::string m_lastError;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    ConnectionHandler m_onConnection;

    // The screen's thread alone.
    std::vector<std::unique_ptr<Connection>> m_open;
    std::map<uint64_t, ReceivedFrame> m_ended;  // by turn, waiting for earlier turns
    size_t m_accepted = 0;
    uint64_t m_nextTurn = 0;
    uint64_t m_handedOver = 0;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<ReceivedFrame> m_frames;
    size_t m_connections = 0;
};

}  // namespace screen

#endif

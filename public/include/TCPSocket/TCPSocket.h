// Client socket of one TCP exchange with a screen: connect with a time-out,
// send one buffer, read a reply of fixed length, close.
//
// The socket is non-blocking from its creation to its close. The connection
// and the send each wait at most 2 s, and the whole reply must arrive within
// 2 s of the end of the send. The waits use poll(), so descriptor numbers of
// any size work; a send is tried before it is waited for, and ConnectAndSend
// tries the frame's send before it waits for the connection. A common
// exchange through ConnectAndSend makes eight system calls: socket, connect,
// send, a poll for the answer, recv, and setsockopt, shutdown and close (with
// Connect and SendData, a poll for the connection comes before the send).
// Closing lingers up to 5 s for unsent data, so one exchange takes at most
// about 11 s. The waits are those of Tarvel/FrameLimits.h (kConnectWaitMs,
// kSendWaitMs, kAnswerWaitMs, kCloseLingerSeconds, kExchangeMaxMs).
#ifndef TCPSOCKET_TCPSOCKET_H
#define TCPSOCKET_TCPSOCKET_H

#include <stdint.h>

typedef int BOOL;
typedef unsigned short WORD;

class TCPSocket {
public:
    // Marks that no socket is open.
    static constexpr int64_t kNoSocket = 0xFFFF;

    TCPSocket();
    ~TCPSocket();
    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    // Opens a connection to the dotted IPv4 address and port. False for an
    // unusable address (no socket is created then), a failed or refused
    // connection, or no connection within 2 s. A socket left open by a
    // failure is closed by DisConnect or the destructor.
    BOOL Connect(const char* ip, WORD wPort);
    // Connect followed by SendData, with the same waits, messages and
    // results, but the send is tried as soon as the connection has been
    // started: the connection is waited for only when the send cannot go
    // ahead yet. kConnectFailed where Connect would have answered false
    // (LocalError tells the same), kSendFailed where SendData would have.
    enum class Opened { kConnectFailed, kSendFailed, kSent };
    Opened ConnectAndSend(const char* ip, WORD wPort, const char* pBuff, int nDataLen);
    // Closes the socket, if one is open.
    void DisConnect();
    // Sends nDataLen bytes; true when all of them went out, waiting at most
    // 2 s in all for room in the send buffer.
    BOOL SendData(char* pBuff, int nDataLen);
    BOOL SendData(const char* pBuff, int nDataLen);
    // Reads exactly nDataLen bytes; all of them must arrive within 2 s of the call.
    BOOL RecvData(char* pBuff, int nDataLen);

    // False for text that is no dotted IPv4 address, for multicast addresses
    // (224.0.0.0 to 239.255.255.255) and for 255.255.255.255.
    static bool IsUsableAddress(const char* ip);

    // The open descriptor, or kNoSocket.
    int64_t GetSocket() const { return m_socket; }
    // The system error (errno) that kept the last Connect from trying at all,
    // a cause of this process or host rather than of the screen: no socket
    // could be made or set up (no descriptor, no memory), or the connection
    // failed before anything was sent (no buffers, no local port); 0 when a
    // connection was tried.
    int LocalError() const { return m_iLocalError; }

private:
    // Connect up to the connection started: pending tells that connect()
    // answered that it is under way, and its deadline is set.
    BOOL Connect(const char* ip, WORD wPort, bool& pending);
    // Waits until the deadline for the connection under way; false when it
    // failed or the time ran out (with its message).
    BOOL AwaitConnection();

    int64_t m_socket;
    BOOL m_bHasBind;
    int m_iLocalError = 0;
    int64_t m_connectDeadline = 0;  // monotonic ms: the end of the connection's wait
};

#endif

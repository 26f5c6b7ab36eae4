// Where a device's built frame goes: one exchange with the screen. A device
// sends through the TCP exchange of the transport (SendByNetwork) unless it
// is given a link of its own (CTarvelDevice::SetScreenLink): tests, fuzz
// targets and benchmarks give one that captures the frame, fails or waits.
#ifndef TARVEL_SCREEN_LINK_H
#define TARVEL_SCREEN_LINK_H

class ScreenLink {
public:
    virtual ~ScreenLink() = default;

    // Sends the iLength bytes of pFrame to the screen at pszDevIp, port
    // ui16Port, and waits for its reply of iReplyLen bytes. True when the
    // frame went out and the whole reply came back. Called on the device's
    // flush thread; an implementation keeps whatever it shares safe across
    // the threads of several devices.
    virtual bool Exchange(const char* pszDevIp, unsigned short ui16Port, const unsigned char* pFrame, int iLength,
                          int iReplyLen) = 0;
};

// The transport's exchange: a fresh TCP connection per frame. It keeps no
// state, so one serves every device.
class NetworkLink final : public ScreenLink {
public:
    bool Exchange(const char* pszDevIp, unsigned short ui16Port, const unsigned char* pFrame, int iLength,
                  int iReplyLen) override;
    // Connects, sends the frame in one call, reads the reply of iReplyLen
    // bytes when asked to and logs it in hex, closes. True when the frame
    // went out (and the whole reply came back).
    static bool ExchangeOnce(const char* pszDevIp, unsigned short ui16Port, const unsigned char* pFrame, int iLength,
                             bool bReadReply, int iReplyLen);
};

// The link a device uses until it is given another.
ScreenLink& DefaultScreenLink();

#endif

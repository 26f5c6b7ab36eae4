// The default screen link: the transport's exchange.
#include "Tarvel/ScreenLink.h"

#include "Tarvel/TarvelDevice.h"

bool NetworkLink::Exchange(const char* pszDevIp, unsigned short ui16Port, const unsigned char* pFrame, int iLength,
                           int iReplyLen) {
    // The exchange reads both buffers only; its signature is the historic one.
    return CTarvelDevice::SendByNetwork(const_cast<char*>(pszDevIp), ui16Port, const_cast<unsigned char*>(pFrame),
                                        iLength, 1, iReplyLen);
}

ScreenLink& DefaultScreenLink() {
    static NetworkLink link;
    return link;
}

// Stands in for the one network exchange of the senders: the fuzz build links
// this instead of the real one, so no fuzz input can ever open a connection.
// The frame is kept for the checks and the screen is taken to have answered.
#include "fuzz_support.h"

namespace fuzz {
namespace {

std::vector<CapturedExchange>& Store() {
    static std::vector<CapturedExchange> store;
    return store;
}

}  // namespace

void ResetCapture() { Store().clear(); }

const std::vector<CapturedExchange>& Captured() { return Store(); }

}  // namespace fuzz

bool CTarvelDevice::SendByNetwork(char* pDeviceIP, unsigned short ui16Port, unsigned char* pData, int iLenth,
                                  int bRecvFlag, int recvlen) {
    (void)pDeviceIP;
    fuzz::CapturedExchange exchange;
    if (pData != nullptr && iLenth > 0) exchange.bytes.assign(pData, pData + iLenth);
    exchange.port = ui16Port;
    exchange.recvFlag = bRecvFlag;
    exchange.recvLen = recvlen;
    fuzz::Store().push_back(exchange);
    return true;
}

// The device's transport entry: one TCP exchange with a screen, the network
// link's (ScreenLink.h). Nothing is retried.
#include "Tarvel/ScreenLink.h"
#include "Tarvel/TarvelDevice.h"

bool CTarvelDevice::SendByNetwork(char* pDeviceIP, unsigned short ui16Port, unsigned char* pData, int iLenth,
                                  int bRecvFlag, int recvlen) {
    return NetworkLink::ExchangeOnce(pDeviceIP, ui16Port, pData, iLenth, bRecvFlag != 0, recvlen);
}

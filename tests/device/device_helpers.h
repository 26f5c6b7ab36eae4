// Small helpers of the device tests.
#ifndef TESTS_DEVICE_HELPERS_H
#define TESTS_DEVICE_HELPERS_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarvel/TarvelDevice.h"

// A one-line list whose text marks it.
inline std::vector<CLineParam> Lines(const std::string& text, size_t count = 1) {
    std::vector<CLineParam> lines(count);
    for (CLineParam& l : lines) l.m_strDisContent = l.m_strSec = text;
    return lines;
}

// Gives the device the screen's address and port, as Connect reads them,
// without starting anything.
inline void Place(CTarvelDevice& dev, const std::string& ip, long long port) {
    std::string url = "CONNECT=TCP/IP;Target=" + ip + ";Port=" + std::to_string(port) + ";";
    const DEV_INT expected = ip.empty() ? DEV_ERR_LOGIN_FAILED : 0;
    EXPECT_EQ(expected, dev.ParseUrlParam(&url[0])) << url;
}

#endif

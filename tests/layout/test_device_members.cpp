// The device's layout members lay lines out on the screen the host's last
// document named, and their log lines name the device's own address.
#include <string>

#include <gtest/gtest.h>

#include "Tarvel/TarvelDevice.h"
#include "log_capture.h"

namespace {

TEST(LayoutMembers, UseTheDevicesScreenAndAddress) {
    CTarvelDevice device;
    char url[] = "CONNECT=TCP/IP;Target=127.0.6.251;Port=10000;";
    ASSERT_EQ(0, device.ParseUrlParam(url));
    std::string doc = "{\"params\":{\"width\":96,\"height\":24,\"treatyTypeId\":\"T1\",\"contents\":[]}}";
    ASSERT_EQ(0, device.SetRemoteConfig(nullptr, &doc[0], static_cast<DEV_UINT>(doc.size())));

    host::LogCapture log;
    LED_PARAM_S stArea;
    stArea.iLength = 200;
    stArea.iHeight = 200;
    int x = -1, y = -1, xx = 0, yy = 0, iFont = 16;
    EXPECT_TRUE(device.CalcXYPoint(x, y, xx, yy, iFont, stArea));
    EXPECT_EQ(95, xx);  // clipped to the last column of a 96-pixel screen
    EXPECT_EQ(23, yy);
    EXPECT_EQ(16, iFont);
    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.251] ******** After Calc[x:0,y:0][xx:95,yy:23]"));

    CLineParam line;
    line.m_strDisContent = "AB";
    line.m_iSecFontSize = 16;
    line.m_iCenterStyle = 2;
    line.stArea.iLength = 96;
    EXPECT_TRUE(device.GetverAlign(line));
    EXPECT_EQ(80, line.stArea.iXBegin);  // right: 96 - 2 x 8
    EXPECT_EQ(1u, log.Count("] - Device[127.0.6.251] enter one line "));

    std::string text = "AB\nC";
    EXPECT_TRUE(device.FillSpacesAndWrap(16, 32, 8, text));
    EXPECT_EQ("AB  C   ", text);
    std::string empty;
    EXPECT_FALSE(device.FillSpacesAndWrap(16, 32, 8, empty));
    EXPECT_EQ(1u, log.Count("] - [WARN] Device[127.0.6.251] show content is empty."));
}

}  // namespace

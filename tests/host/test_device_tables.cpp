// The display device's five interface tables, reached as a host reaches them.
#include <gtest/gtest.h>

#include "hosted_device.h"
#include "log_capture.h"

namespace {

// Loads the plugin and opens one device for each test. The steps depend on each other: the library
// must load before Init, and Init must succeed before a device is made.
class DeviceTables : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
        ASSERT_EQ(plugin.Table()->Init(), 0);
        dev.reset(new host::HostedDevice(plugin));
        ASSERT_NE(dev->handle, nullptr);
    }
    void TearDown() override {
        // The device goes first, because Uninit is expected to answer 0, which it does only with
        // no device left.
        dev.reset();
        EXPECT_EQ(plugin.Table()->Uninit(), 0);
    }
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    std::unique_ptr<host::HostedDevice> dev;
};

TEST_F(DeviceTables, AllFiveTablesAreThere) {
    EXPECT_NE(dev->connect, nullptr);
    EXPECT_NE(dev->config, nullptr);
    EXPECT_NE(dev->control, nullptr);
    EXPECT_NE(dev->status, nullptr);
    EXPECT_NE(dev->manage, nullptr);
}

TEST_F(DeviceTables, OperationsTheScreenDoesNotHave) {
    DEV_HANDLE h = dev->handle;
    // A recognisable value, checked after the call to show that a refused StartUpgrade leaves the
    // output handle alone.
    DEV_HANDLE upgrade = reinterpret_cast<DEV_HANDLE>(0x99);
    char file[] = "fw.bin";
    EXPECT_EQ(dev->manage->StartUpgrade(h, file, nullptr, nullptr, &upgrade), DEV_ERR_NOT_SUPPORT);
    EXPECT_EQ(upgrade, reinterpret_cast<DEV_HANDLE>(0x99));
    EXPECT_EQ(dev->manage->StopUpgrade(nullptr), DEV_ERR_NULL_HANDLE);
    char text[] = "t";
    EXPECT_EQ(dev->control->DoControlEx(h, nullptr, 0, tagControlInfo{}, nullptr, text), DEV_ERR_NOT_SUPPORT);
    // This setter and SetOSDConfig below answer 0 rather than DEV_ERR_NOT_SUPPORT.
    EXPECT_EQ(dev->config->SetQueryDevResInfoCallBack(h, nullptr, nullptr), 0);
    EXPECT_EQ(dev->connect->SetDevRegisterCallBack(h, text, nullptr, nullptr), DEV_ERR_NOT_SUPPORT);
    DEV_INT n = 0;
    EXPECT_EQ(dev->config->GetDevLog(h, text, text, &n, nullptr, nullptr), DEV_ERR_NOT_SUPPORT);
    EXPECT_EQ(dev->config->SetOSDConfig(h, text, text, 1, 2), 0);
}

TEST_F(DeviceTables, ConnectionStatusThroughTheTable) {
    // Starts at -1 so that the 1 read below must have been written by the call.
    DEV_INT state = -1;
    EXPECT_EQ(dev->connect->GetConnectStatus(dev->handle, &state, nullptr), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(dev->connect->GetConnectStatus(dev->handle, nullptr, nullptr), DEV_ERR_NULL_PARAM);
}

TEST_F(DeviceTables, NullHandleIsLoggedUnderTheEntryName) {
    host::LogCapture log;
    EXPECT_EQ(dev->connect->Connect(nullptr, nullptr), DEV_ERR_NULL_HANDLE);
    std::vector<host::LogLine> lines = log.Matching("[errorcode=0x82000005] Plugin: handle is null");
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 tests only the start of the text; the pattern stops at the colon, so
    // whatever follows it may change freely.
    EXPECT_EQ(lines[0].text.rfind("[ConnectImpl:", 0), 0u);
}

}  // namespace

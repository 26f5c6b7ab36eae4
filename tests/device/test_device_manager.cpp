// The device manager's registry of devices by screen address.
#include <gtest/gtest.h>

#include "Tarvel/TarvelDevMgr.h"
#include "device_helpers.h"
#include "log_capture.h"

namespace {

// A new device has no address yet, and the address is the registry's key. Registration thus ends
// in a warning while CreateInstance still answers 0, and the caller has to hand the device back
// through DestroyInstance.
TEST(DeviceManager, CreatedDevicesAreNotRegistered) {
    CTarvelDevMgr& mgr = CTarvelDevMgr::Instance();
    ASSERT_EQ(mgr.Init(), 0);
    host::LogCapture log;
    CDevBase* dev = nullptr;
    ASSERT_EQ(mgr.CreateInstance(&dev), 0);
    ASSERT_NE(dev, nullptr);
    EXPECT_TRUE(log.Contains("] - [WARN] Deviceid is empty. and AddDevice err."));
    EXPECT_EQ(mgr.DeviceCount(), 0u);
    EXPECT_EQ(mgr.DestroyInstance(dev), 0);
    EXPECT_EQ(mgr.UnInit(), 0);
}

TEST(DeviceManager, RegistryByAddress) {
    CTarvelDevMgr& mgr = CTarvelDevMgr::Instance();
    // The manager is one instance shared by the tests, so each pairs Init with UnInit and leaves
    // the registry empty.
    ASSERT_EQ(mgr.Init(), 0);
    CTarvelDevice first, second;
    Place(first, "127.0.7.90", 10000);
    Place(second, "127.0.7.90", 10000);
    host::LogCapture log;
    EXPECT_EQ(mgr.AddDevice(&first), 0);
    EXPECT_TRUE(log.Contains("] - Device[127.0.7.90] add suc."));
    EXPECT_EQ(mgr.AddDevice(&second), 0);  // the same address replaces the entry
    EXPECT_EQ(mgr.DeviceCount(), 1u);
    EXPECT_EQ(mgr.DelDevice(&first), 0);  // erased whichever device it points to
    EXPECT_TRUE(log.Contains("] - Device[127.0.7.90] del suc."));
    EXPECT_EQ(mgr.DeviceCount(), 0u);
    EXPECT_EQ(mgr.DelDevice(&second), -1);
    EXPECT_TRUE(log.Contains("] - [WARN] Deviceid is not find"));

    // Leaves an entry for UnInit to drop. The devices live on the stack, so UnInit must not delete
    // them.
    EXPECT_EQ(mgr.AddDevice(&first), 0);
    EXPECT_EQ(mgr.UnInit(), 0);  // empties the map, the devices stay
    EXPECT_EQ(mgr.DeviceCount(), 0u);
    EXPECT_EQ(first.GetDeviceIP(), "127.0.7.90");
}

}  // namespace

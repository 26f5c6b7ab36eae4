// The built library loaded as a host loads it: the entry table's lifecycle,
// the key list, the version and the device manager's log lines.
#include <gtest/gtest.h>

#include "hosted_device.h"
#include "log_capture.h"

namespace {

// Each test loads the library, takes it through its entry table and reads results from return
// codes and captured log lines. The order of calls is itself under test: Init opens the table
// once, an instance must be destroyed before Uninit succeeds, and a call out of turn returns -1.
// The second test goes through HostedDevice and destroys a device that is still connected.
TEST(PluginLifecycle, EntryTableBeforeAndAfterInit) {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    vxplugin_export_interface_t* table = plugin.Table();
    auto entry = reinterpret_cast<Vxplugin_GetPluginInterface>(plugin.Symbol(VXPLUGIN_ENTRY_SYMBOL));
    EXPECT_EQ(entry(), table);

    EXPECT_STREQ(table->GetFileVersion(), "V1.0.0.0");
    const char** keys = table->GetAllInterfaceIkeys();
    const char* expected[] = {"Device.IConnect", "Device.IConfig", "Device.IControl", "Device.IStatus",
                              "Device.IManage"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(keys[i], expected[i]);
    EXPECT_EQ(keys[5], nullptr);

    VxpluginHandle h = nullptr;
    // Without Init no instance is made, and the handle stays null.
    EXPECT_EQ(table->CreateInstance(&h), -1);
    EXPECT_EQ(h, nullptr);

    host::LogCapture log;
    ASSERT_EQ(table->Init(), 0);
    EXPECT_TRUE(log.Contains("[TarvelDev_Init:"));
    EXPECT_TRUE(log.Contains("] - Init CTarvelDevMgr."));
    EXPECT_EQ(table->Init(), -1);

    ASSERT_EQ(table->CreateInstance(&h), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(log.Contains("] - [WARN] Deviceid is empty. and AddDevice err."));
    // One instance is still live, so Uninit refuses; the same call returns 0 once DestroyInstance
    // has run.
    EXPECT_EQ(table->Uninit(), -1);

    VxpluginHandle intf = nullptr;
    EXPECT_EQ(table->QueryInterface(h, "Device.IConnect", &intf), 0);
    EXPECT_NE(intf, nullptr);
    // intf still holds the pointer from the query before, so the null check below shows that a
    // failed query clears it.
    EXPECT_EQ(table->QueryInterface(h, "Device.INothing", &intf), -2);
    EXPECT_EQ(intf, nullptr);

    log.Clear();
    EXPECT_EQ(table->DestroyInstance(h), 0);
    long empty = log.IndexOf("] - [WARN] Deviceid is empty, and delDevice suc.");
    long destroyed = log.IndexOf("] - Destroy device instance [0x");
    // Checked before the order, because a negative index here would let the comparison below pass
    // without this line.
    ASSERT_GE(empty, 0);
    EXPECT_GT(destroyed, empty);
    log.Clear();
    EXPECT_EQ(table->DestroyInstance(h), 0);  // no longer live: nothing happens
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(table->Uninit(), 0);
    EXPECT_TRUE(log.Contains("] - Uninit CTarvelDevMgr."));
    EXPECT_EQ(table->Uninit(), -1);
}

TEST(PluginLifecycle, DestroyingAConnectedDeviceWaitsForItsThread) {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    host::LogCapture log;
    {
        host::HostedDevice dev(plugin);
        ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=127.0.8.1;Port=10000;"), 0);
        EXPECT_EQ(dev.Destroy(), 0);
    }
    long notFound = log.IndexOf("] - [WARN] Deviceid is not find");
    // No DisConnect came first, so Destroy itself has to end the thread, and this line must follow
    // the device's lookup warning.
    long ended = log.IndexOf("] - Device[127.0.8.1] Flush led thread end.");
    ASSERT_GE(notFound, 0);
    EXPECT_GT(ended, notFound);
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

}  // namespace

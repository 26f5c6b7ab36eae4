// A host may load and unload the plugin many times: each unload gives back
// everything the plugin allocated, also after its operations failed and
// wrote their error lines.
//
// This program replaces operator new and delete to count the blocks alive
// (replaced_new.h), which is why it is a program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "hosted_device.h"
#include "replaced_new.h"

namespace {

std::atomic<long> g_liveBlocks{0};

}  // namespace

void* AllocateBlock(std::size_t n) noexcept {
    void* p = std::malloc(n);
    if (p != nullptr) ++g_liveBlocks;
    return p;
}

void FreeBlock(void* p) noexcept {
    --g_liveBlocks;
    std::free(p);
}

namespace {

// One load: a device, refusals that write error lines, and the way out.
void LoadUseUnload() {
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    {
        host::HostedDevice dev(plugin);
        ASSERT_NE(dev.handle, nullptr);
        EXPECT_EQ(dev.SetRemoteConfig("{ not json"), -1);
        EXPECT_NE(dev.Connect("CONNECT=UDP;"), 0);
        EXPECT_EQ(dev.Destroy(), 0);
    }
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

TEST(Unload, EachUnloadGivesBackWhatTheLoadAllocated) {
    LoadUseUnload();  // whatever the C++ runtime sets up once
    const long before = g_liveBlocks.load();
    for (int i = 0; i < 10; ++i) {
        LoadUseUnload();
        ASSERT_EQ(g_liveBlocks.load(), before) << "blocks still allocated after load " << i + 2;
    }
}

}  // namespace

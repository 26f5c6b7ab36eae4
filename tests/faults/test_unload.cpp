// A host may load and unload the plugin many times: each unload gives back
// everything the plugin allocated, also after its operations failed and
// wrote their error lines.
//
// This program replaces operator new and delete to count the blocks alive
// (the plugin's allocations resolve to these as well), which is why it is a
// program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "hosted_device.h"

namespace {

std::atomic<long> g_liveBlocks{0};

}  // namespace

// Every plain form is replaced, so that no block is taken by one allocator
// and given back to another. Kept out of line, so that the compiler never
// pairs an inlined free with a new.
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    void* p = std::malloc(n != 0 ? n : 1);
    if (p != nullptr) ++g_liveBlocks;
    return p;
}

__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    --g_liveBlocks;
    std::free(p);
}

void* operator new(std::size_t n) {
    void* p = operator new(n, std::nothrow);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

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

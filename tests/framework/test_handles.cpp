// The live handles under calls that overlap: a call in flight keeps its
// device, a destroyed handle is refused at once, a device may be destroyed
// from inside a call on itself, and Init, Uninit, CreateInstance and
// DestroyInstance agree under any interleaving.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "run_together.h"
#include "test_family.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A one-shot signal between two threads.
class Signal {
public:
    void Set() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_set = true;
        m_changed.notify_all();
    }
    bool WaitFor(milliseconds limit) {
        std::unique_lock<std::mutex> wait(m_lock);
        return m_changed.wait_for(wait, limit, [&] { return m_set; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set = false;
};

class Handles : public ::testing::Test {
protected:
    void SetUp() override {
        table = testfamily::Register();
        ASSERT_EQ(table->Init(), 0);
        ASSERT_EQ(table->CreateInstance(&handle), 0);
    }
    void TearDown() override {
        table->DestroyInstance(handle);
        table->Uninit();
        EXPECT_EQ(TestDevice::s_live, 0);
    }
    TestDevice& Device() { return *static_cast<TestDevice*>(static_cast<CDevBase*>(handle)); }
    DEV_INT ConnectStatus() {
        DEV_INT state = 0;
        return connectIntf.GetConnectStatus(handle, &state, nullptr);
    }

    vxplugin_export_interface_t* table = nullptr;
    VxpluginHandle handle = nullptr;
};

TEST_F(Handles, ACallInFlightKeepsItsDeviceUntilItReturns) {
    Signal inside, release;
    std::atomic<int> liveWhenReleased{-1};
    Device().m_onDisConnect = [&] {
        inside.Set();
        release.WaitFor(seconds(20));
        liveWhenReleased = TestDevice::s_live.load();
        return 0;
    };
    DEV_INT callResult = -1;
    std::thread call([&] { callResult = connectIntf.DisConnect(handle); });
    ASSERT_TRUE(inside.WaitFor(seconds(10)));

    std::atomic<bool> destroyed{false};
    DEV_INT destroyResult = -1;
    std::thread destroy([&] {
        destroyResult = table->DestroyInstance(handle);
        destroyed = true;
    });

    // New calls are refused as soon as the destroy has begun; the device itself stays.
    const auto deadline = std::chrono::steady_clock::now() + seconds(10);
    while (ConnectStatus() != DEV_ERR_NULL_HANDLE && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    EXPECT_EQ(ConnectStatus(), DEV_ERR_NULL_HANDLE);
    VxpluginHandle untouched = reinterpret_cast<VxpluginHandle>(0x1);
    EXPECT_EQ(table->QueryInterface(handle, "Device.IConnect", &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<VxpluginHandle>(0x1));
    EXPECT_EQ(table->Uninit(), -1);                // a device being destroyed still counts
    EXPECT_EQ(table->DestroyInstance(handle), 0);  // already on its way: nothing more to do
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(TestDevice::s_live, 1);

    release.Set();
    call.join();
    destroy.join();
    EXPECT_EQ(callResult, 0);
    EXPECT_EQ(liveWhenReleased, 1);
    EXPECT_EQ(destroyResult, 0);
    EXPECT_EQ(TestDevice::s_live, 0);
    EXPECT_EQ(table->Uninit(), 0);
}

TEST_F(Handles, DestroyFromInsideACallOnTheSameDeviceFreesItWhenTheCallReturns) {
    DEV_INT destroyInside = -1, statusInside = -1, uninitInside = 0;
    int liveInside = -1;
    Device().m_onDisConnect = [&] {
        destroyInside = table->DestroyInstance(handle);
        statusInside = ConnectStatus();
        uninitInside = table->Uninit();
        liveInside = TestDevice::s_live.load();
        return 0;
    };
    DEV_INT outer = -1;
    RunTogether("DisConnect destroying its own device", {[&] { outer = connectIntf.DisConnect(handle); }});
    EXPECT_EQ(destroyInside, 0);
    EXPECT_EQ(statusInside, DEV_ERR_NULL_HANDLE);  // refused at once
    EXPECT_EQ(uninitInside, -1);
    EXPECT_EQ(liveInside, 1);  // not freed under the call that is still running
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(TestDevice::s_live, 0);  // freed once it returned
    EXPECT_EQ(table->Uninit(), 0);
}

// One thread switches the plugin on and off while others create and destroy
// instances and call them: every instance created is destroyed with 0 and
// freed, and the family's Init and Uninit pair up.
TEST(ConcurrentLifecycle, InitUninitCreateDestroyStayConsistent) {
    vxplugin_export_interface_t* table = testfamily::Register();
    const int initsBefore = testfamily::initCalls, uninitsBefore = testfamily::uninitCalls;
    const int kCreators = 3, kEach = 300;
    std::atomic<int> creatorsLeft{kCreators};
    std::atomic<int> inits{0}, uninits{0}, created{0}, destroyed{0}, badDestroys{0}, badCalls{0};

    std::vector<std::function<void()>> work;
    work.push_back([&] {
        while (creatorsLeft > 0) {
            if (table->Init() == 0) ++inits;
            std::this_thread::yield();
            if (table->Uninit() == 0) ++uninits;
        }
    });
    for (int t = 0; t < kCreators; ++t) {
        work.push_back([&] {
            const auto deadline = std::chrono::steady_clock::now() + seconds(20);
            for (int mine = 0; mine < kEach && std::chrono::steady_clock::now() < deadline;) {
                VxpluginHandle h = nullptr;
                if (table->CreateInstance(&h) != 0) continue;  // not initialised just then
                ++mine;
                ++created;
                DEV_INT state = 0;
                if (connectIntf.GetConnectStatus(h, &state, nullptr) != DEV_ERR_NOT_SUPPORT) ++badCalls;
                if (table->DestroyInstance(h) == 0) {
                    ++destroyed;
                } else {
                    ++badDestroys;
                }
            }
            --creatorsLeft;
        });
    }
    RunTogether("Init and Uninit against CreateInstance and DestroyInstance", work, seconds(60));

    if (table->Uninit() == 0) ++uninits;  // left initialised by the last round
    EXPECT_EQ(inits.load(), uninits.load());
    EXPECT_EQ(testfamily::initCalls - initsBefore, inits.load());
    EXPECT_EQ(testfamily::uninitCalls - uninitsBefore, uninits.load());
    EXPECT_EQ(created.load(), kCreators * kEach);
    EXPECT_EQ(destroyed.load(), created.load());
    EXPECT_EQ(badDestroys.load(), 0);
    EXPECT_EQ(badCalls.load(), 0);
    EXPECT_EQ(TestDevice::s_live, 0);
}

}  // namespace

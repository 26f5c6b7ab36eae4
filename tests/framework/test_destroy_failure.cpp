// A family whose DestroyInstance fails, by answering an error or by
// throwing: the host gets the family's code (-1 for an exception, with the
// entry point's error line), the device stays and its handle is live again,
// so that calls on it work, Uninit is refused, and a later DestroyInstance
// frees it. Destroyed from inside a call on the same device, the failure
// has no caller to reach: the handle is live again once the call returns,
// and nothing is logged.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dev/DEV_Types.h"
#include "log_capture.h"
#include "test_family.h"

namespace {

using testfamily::DestroyThrow;

struct DestroyFailure {
    const char* name;
    int32_t result;       // what the family's DestroyInstance answers
    DestroyThrow throws;  // or what it throws
    int32_t answer;       // what the host's DestroyInstance answers
    bool errorLine;       // the entry point logs that something inside failed
};

void PrintTo(const DestroyFailure& c, std::ostream* os) { *os << c.name; }

class FailingDestroy : public ::testing::TestWithParam<DestroyFailure> {
protected:
    void SetUp() override {
        table = testfamily::Register();
        ASSERT_EQ(table->Init(), 0);
        ASSERT_EQ(table->CreateInstance(&handle), 0);
        testfamily::destroyResult = GetParam().result;
        testfamily::destroyThrows = GetParam().throws;
        destroysBefore = testfamily::destroyCalls;
    }
    void TearDown() override {
        testfamily::destroyResult = 0;
        testfamily::destroyThrows = DestroyThrow::None;
        table->DestroyInstance(handle);
        table->Uninit();
        EXPECT_EQ(TestDevice::s_live, 0);
    }
    TestDevice& Device() { return *static_cast<TestDevice*>(static_cast<CDevBase*>(handle)); }

    // The device is still there and its handle is live: calls reach it, the
    // plugin cannot be uninitialised, and once the family destroys it, it is gone.
    void ExpectLiveAgainAndDestroyedLater() {
        EXPECT_EQ(TestDevice::s_live, 1);
        VxpluginHandle intf = nullptr;
        EXPECT_EQ(table->QueryInterface(handle, "Device.IConnect", &intf), 0);
        EXPECT_NE(intf, nullptr);
        DEV_INT state = 0;
        EXPECT_EQ(connectIntf.GetConnectStatus(handle, &state, nullptr), DEV_ERR_NOT_SUPPORT);
        EXPECT_EQ(table->Uninit(), -1);

        testfamily::destroyResult = 0;
        testfamily::destroyThrows = DestroyThrow::None;
        EXPECT_EQ(table->DestroyInstance(handle), 0);
        EXPECT_EQ(testfamily::destroyCalls, destroysBefore + 2);
        EXPECT_EQ(TestDevice::s_live, 0);
        EXPECT_EQ(table->DestroyInstance(handle), 0);  // gone: nothing more to do
        EXPECT_EQ(testfamily::destroyCalls, destroysBefore + 2);
        EXPECT_EQ(table->Uninit(), 0);
    }

    vxplugin_export_interface_t* table = nullptr;
    VxpluginHandle handle = nullptr;
    int destroysBefore = 0;
};

TEST_P(FailingDestroy, AnswersTheFailureAndLeavesTheHandleLive) {
    const DestroyFailure& c = GetParam();
    std::vector<host::LogLine> lines;
    {
        host::LogCapture log;
        EXPECT_EQ(table->DestroyInstance(handle), c.answer);
        lines = log.Lines();
    }
    EXPECT_EQ(testfamily::destroyCalls, destroysBefore + 1);
    if (c.errorLine) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, VXLOG_LEVEL_ERROR);
        EXPECT_EQ(lines[0].module, "driver_error");
        EXPECT_EQ(lines[0].text.rfind("[DevPlusPluginDestroyInstance:", 0), 0u) << lines[0].text;
        const std::string suffix = "] [0x0190003e] - unexpected failure inside the plugin";
        ASSERT_GE(lines[0].text.size(), suffix.size());
        EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - suffix.size()), suffix);
    } else {
        EXPECT_TRUE(lines.empty()) << lines[0].text;
    }
    ExpectLiveAgainAndDestroyedLater();
}

TEST_P(FailingDestroy, FromInsideACallOnTheDeviceLeavesTheHandleLiveWhenTheCallReturns) {
    DEV_INT inside = -7;
    int liveInside = -1;
    Device().m_onDisConnect = [&] {
        inside = table->DestroyInstance(handle);
        liveInside = TestDevice::s_live.load();
        return 0;
    };
    std::vector<host::LogLine> lines;
    DEV_INT outer = -7;
    {
        host::LogCapture log;
        outer = connectIntf.DisConnect(handle);
        lines = log.Lines();
    }
    EXPECT_EQ(inside, 0);  // the device goes when the call returns: nothing to tell yet
    EXPECT_EQ(liveInside, 1);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(testfamily::destroyCalls, destroysBefore + 1);
    for (const host::LogLine& line : lines) EXPECT_NE(line.level, VXLOG_LEVEL_ERROR) << line.text;
    Device().m_onDisConnect = nullptr;
    ExpectLiveAgainAndDestroyedLater();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Family, FailingDestroy, ::testing::Values(
    DestroyFailure{"AnswersAnErrorCode", 5, DestroyThrow::None, 5, false},
    DestroyFailure{"AnswersMinusOne", -1, DestroyThrow::None, -1, false},
    DestroyFailure{"AnswersANegativeCode", -2147483647 - 1, DestroyThrow::None, -2147483647 - 1, false},
    DestroyFailure{"ThrowsBadAlloc", 0, DestroyThrow::BadAlloc, -1, true},
    DestroyFailure{"ThrowsAnotherException", 0, DestroyThrow::Other, -1, true}),
    [](const ::testing::TestParamInfo<DestroyFailure>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace

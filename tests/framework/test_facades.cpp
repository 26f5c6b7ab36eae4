// The five interface tables and their facades: handle look-up, defaults,
// callbacks and the upgrade record.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "dev/DEV_Types.h"
#include "log_capture.h"
#include "test_family.h"

namespace {

// The entry is more than a label: it is the function name that the error line must carry when the
// call is refused.
struct NullHandleCase {
    const char* entry;
    std::function<DEV_INT(DEV_HANDLE)> call;
};

// Every entry point of every table, called with the handle it is given.
std::vector<NullHandleCase> AllEntryPoints() {
    // Static so that the lambdas can use these without capturing them, and because the calls are
    // made after this function has returned.
    static char text[8] = "x";
    static DEV_INT value = 0;
    // A local, so the one lambda that needs it captures a copy; a reference would dangle by the
    // time it is called.
    DEV_TIME t = {};
    return {
        {"SetConnStatusCallBackImpl",
         [](DEV_HANDLE h) { return connectIntf.SetConnStatusCallBack(h, nullptr, nullptr); }},
        {"ConnectImpl", [](DEV_HANDLE h) { return connectIntf.Connect(h, text); }},
        {"DisConnectImpl", [](DEV_HANDLE h) { return connectIntf.DisConnect(h); }},
        {"GetConnectStatusImpl", [](DEV_HANDLE h) { return connectIntf.GetConnectStatus(h, &value, text); }},
        {"SetDevRegisterCallBackImpl",
         [](DEV_HANDLE h) { return connectIntf.SetDevRegisterCallBack(h, text, nullptr, nullptr); }},
        {"GetRemoteConfigImpl", [](DEV_HANDLE h) { return configIntf.GetRemoteConfig(h, text, text, nullptr); }},
        {"SetRemoteConfigImpl", [](DEV_HANDLE h) { return configIntf.SetRemoteConfig(h, text, text, 1); }},
        {"GetDevLogImpl", [](DEV_HANDLE h) { return configIntf.GetDevLog(h, text, text, &value, nullptr, nullptr); }},
        {"SetDevConfigCallBackImpl", [](DEV_HANDLE h) { return configIntf.SetDevConfigCallBack(h, nullptr, nullptr); }},
        {"SetQueryDevResInfoCallBackImpl",
         [](DEV_HANDLE h) { return configIntf.SetQueryDevResInfoCallBack(h, nullptr, nullptr); }},
        {"SetRemoteConfigWithRsltImpl",
         [](DEV_HANDLE h) { return configIntf.SetRemoteConfigWithRslt(h, text, text, 1, 0, text, 8, &value); }},
        {"DoControlImpl", [](DEV_HANDLE h) { return controlIntf.DoControl(h, text, 0, 0, text); }},
        {"CheckControlImpl", [](DEV_HANDLE h) { return controlIntf.CheckControl(h, text, 0, &value, text); }},
        {"DoControlExImpl",
         [](DEV_HANDLE h) { return controlIntf.DoControlEx(h, nullptr, 0, tagControlInfo{}, nullptr, text); }},
        {"SetStatusCallBackImpl", [](DEV_HANDLE h) { return statusIntf.SetStatusCallBack(h, nullptr, nullptr); }},
        {"GetStatusImpl", [](DEV_HANDLE h) { return statusIntf.GetStatus(h, text, 0, &value, text); }},
        {"SetStatusImpl", [](DEV_HANDLE h) { return statusIntf.SetStatus(h, text, 0, 0); }},
        {"SetWorkStatusCallBackImpl",
         [](DEV_HANDLE h) { return statusIntf.SetWorkStatusCallBack(h, nullptr, nullptr); }},
        {"GetWorkStatusImpl", [](DEV_HANDLE h) { return statusIntf.GetWorkStatus(h, text, 8); }},
        {"GetDevTimeImpl",
         [](DEV_HANDLE h) {
             DEV_TIME tt = {};
             return manageIntf.GetDevTime(h, &tt);
         }},
        {"SetDevTimeImpl", [t](DEV_HANDLE h) { return manageIntf.SetDevTime(h, t); }},
        {"RestartImpl", [](DEV_HANDLE h) { return manageIntf.Restart(h); }},
        {"StartUpgradeImpl",
         [](DEV_HANDLE h) {
             // Separate for each call, so no upgrade handle is carried from one call to the next.
             DEV_HANDLE u = nullptr;
             return manageIntf.StartUpgrade(h, text, nullptr, nullptr, &u);
         }},
    };
}

// A handle the framework does not hold as live.
enum class NotLive { Null, NeverCreated, Destroyed };

// The name becomes the last part of the test's name, the kind decides which handle the case
// builds.
struct NotLiveCase {
    const char* name;
    NotLive kind;
};

class FacadesRefuse : public ::testing::TestWithParam<NotLiveCase> {};

TEST_P(FacadesRefuse, EveryEntryPointUnderItsOwnName) {
    // It exists as an object but was never entered in the set of live handles, so its address has
    // to be refused just like null.
    TestDevice stray;  // made without CreateInstance
    DEV_HANDLE h = nullptr;
    if (GetParam().kind == NotLive::NeverCreated) h = static_cast<CDevBase*>(&stray);
    if (GetParam().kind == NotLive::Destroyed) {
        // The device is destroyed at the end of this block, so h is left pointing at freed memory
        // on purpose. The facades have to refuse it by look-up, since reading through it would be
        // undefined behaviour.
        LiveTestDevice gone;
        ASSERT_NE(gone.Handle(), nullptr);
        h = gone.Handle();
    }
    const int liveBefore = TestDevice::s_live;
    for (const NullHandleCase& c : AllEntryPoints()) {
        // A new capture for each entry point, so that the count of exactly one line belongs to
        // this call alone.
        host::LogCapture log;
        EXPECT_EQ(c.call(h), DEV_ERR_NULL_HANDLE) << c.entry;
        std::vector<host::LogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.entry;
        EXPECT_EQ(lines[0].level, VXLOG_LEVEL_ERROR);
        EXPECT_EQ(lines[0].module, "driver_error");
        // With start position 0, rfind can only match at the very beginning. The colon ends the
        // name, so a longer one such as SetRemoteConfigWithRsltImpl cannot pass for a shorter one.
        EXPECT_EQ(lines[0].text.rfind(std::string("[") + c.entry + ":", 0), 0u) << lines[0].text;
        EXPECT_NE(lines[0].text.find("] [0x0190003e] - [errorcode=0x82000005] Plugin: handle is null"),
                  std::string::npos)
            << lines[0].text;
    }
    EXPECT_EQ(TestDevice::s_live, liveBefore);  // nothing was created or freed on the way
    // No call got as far as the stray device either: its record of a stopped upgrade is still
    // empty.
    EXPECT_EQ(stray.m_stoppedUpgrade, nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Handles, FacadesRefuse,
                         ::testing::Values(NotLiveCase{"Null", NotLive::Null},
                                           NotLiveCase{"NeverCreated", NotLive::NeverCreated},
                                           NotLiveCase{"Destroyed", NotLive::Destroyed}),
                         [](const ::testing::TestParamInfo<NotLiveCase>& info) { return info.param.name; });
// clang-format on

TEST(Facades, AHandleWithoutTheInterfaceIsRefusedToo) {
    // The switch belongs to the whole test family, so it is turned back right after the one
    // creation it is meant for; otherwise later devices would come out bare as well.
    testfamily::createBare = true;  // registers nothing
    LiveTestDevice bare;
    testfamily::createBare = false;
    ASSERT_NE(bare.Handle(), nullptr);
    host::LogCapture log;
    // The handle is live this time, but the device offers no connect interface. The caller gets
    // the same code and the same kind of error line as for a null handle.
    EXPECT_EQ(connectIntf.DisConnect(bare.Handle()), DEV_ERR_NULL_HANDLE);
    EXPECT_TRUE(log.Contains("[DisConnectImpl:"));
}

TEST(Facades, SetOSDConfigAcceptsAnything) {
    host::LogCapture log;
    // Even a null handle is answered with 0 and without a log line, so this entry point would not
    // fit the refusals expected of those in AllEntryPoints.
    EXPECT_EQ(configIntf.SetOSDConfig(nullptr, nullptr, nullptr, 0, 0), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Facades, UnsupportedOperationsAnswerTheDefault) {
    LiveTestDevice live;
    DEV_HANDLE h = live.Handle();
    ASSERT_NE(h, nullptr);
    for (const NullHandleCase& c : AllEntryPoints()) {
        std::string name = c.entry;
        // Setters with their own defaults and the ones the test device overrides.
        if (name == "SetConnStatusCallBackImpl" || name == "SetStatusCallBackImpl" ||
            name == "SetQueryDevResInfoCallBackImpl" || name == "ConnectImpl" || name == "StartUpgradeImpl")
            continue;
        host::LogCapture log;
        // A live device that does not support an operation is no error worth a log line: only the
        // return code says so, unlike the refusal of a bad handle.
        EXPECT_EQ(c.call(h), DEV_ERR_NOT_SUPPORT) << name;
        EXPECT_TRUE(log.Lines().empty()) << name;
    }
    // One of the setters skipped above: its default accepts even a null callback and answers 0.
    EXPECT_EQ(configIntf.SetQueryDevResInfoCallBack(h, nullptr, nullptr), 0);
}

// What the callback was last given. The starting status of -1 differs from the 5 the test sends,
// and calls tells a second delivery from a first.
struct Seen {
    DEV_HANDLE handle = nullptr;
    DEV_INT status = -1;
    std::string info;
    int calls = 0;
};

void ConnStatus(DEV_HANDLE h, DEV_INT status, DEV_CHAR* info, void* user) {
    Seen* s = static_cast<Seen*>(user);
    s->handle = h;
    s->status = status;
    // Copied into a string, so the later check does not depend on the caller's buffer.
    s->info = info;
    ++s->calls;
}

TEST(Facades, ConnectionCallbackIsStoredAndInvoked) {
    LiveTestDevice live;
    ASSERT_NE(live.Handle(), nullptr);
    TestDevice& dev = live.Device();
    DEV_HANDLE h = live.Handle();
    // An array and not a literal, because the callback takes a pointer to characters that are not
    // const.
    char text[] = "hello";
    dev.InvokeConnStatusCallBack(5, text);  // nothing registered: nothing happens

    Seen seen;
    EXPECT_EQ(connectIntf.SetConnStatusCallBack(h, ConnStatus, &seen), 0);
    dev.InvokeConnStatusCallBack(5, text);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.handle, h);
    EXPECT_EQ(seen.status, 5);
    EXPECT_EQ(seen.info, "hello");

    // A null function switches the callback off even though user data comes with it. The call is
    // accepted with 0, and the next Invoke leaves the count at 1.
    EXPECT_EQ(connectIntf.SetConnStatusCallBack(h, nullptr, &seen), 0);  // switched off
    dev.InvokeConnStatusCallBack(5, text);
    EXPECT_EQ(seen.calls, 1);
}

// These facades are built on their own and belong to no device. They refuse a callback with
// DEV_ERR_NOT_INIT and do not keep it, so the Invoke that follows reaches nobody.
TEST(Facades, UnboundFacadesRefuseCallbacks) {
    CDevConnect conn;
    CDevStatus status;
    CDevConfig config;
    Seen seen;
    EXPECT_EQ(conn.SetConnStatusCallBack(ConnStatus, &seen), DEV_ERR_NOT_INIT);
    EXPECT_EQ(status.SetStatusCallBack(nullptr, nullptr), DEV_ERR_NOT_INIT);
    char text[] = "x";
    conn.InvokeConnStatusCallBack(5, text);
    EXPECT_EQ(seen.calls, 0);
    // With no callback stored there is nobody to answer the query, and that is reported as a null
    // parameter.
    EXPECT_EQ(config.InvoketQueryDevResInfoCallBack(text, nullptr, nullptr), DEV_ERR_NULL_PARAM);
}

int ResInfo(DEV_HANDLE, char*, tagDevResInfo*, int* count, void* user) {
    *count = *static_cast<int*>(user);
    // A value unlike the error codes used here, so the test can see that the callback's own result
    // is passed on unchanged.
    return 11;
}

TEST(Facades, ResourceQueryCallbackAnswersForTheDevice) {
    LiveTestDevice live;
    ASSERT_NE(live.Handle(), nullptr);
    TestDevice& dev = live.Device();
    DEV_HANDLE h = live.Handle();
    char id[] = "id";
    int count = 0;
    // Nothing is registered yet, so the query fails and count stays with the test.
    EXPECT_EQ(dev.InvoketQueryDevResInfoCallBack(id, nullptr, &count), DEV_ERR_NULL_PARAM);
    int want = 3;
    // The address of want travels as user data. ResInfo reads the 3 through it and writes it to
    // count, which shows that both pointers arrive intact.
    EXPECT_EQ(configIntf.SetQueryDevResInfoCallBack(h, ResInfo, &want), 0);
    EXPECT_EQ(dev.InvoketQueryDevResInfoCallBack(id, nullptr, &count), 11);
    EXPECT_EQ(count, 3);
}

// Two callbacks, each of which checks it was handed its own user data.
std::atomic<int> g_torn{0};
std::atomic<int> g_calls{0};
// Only the addresses matter: each callback compares the pointer it receives with the one it was
// registered with, and a mismatch means function and user data came from different registrations.
int g_userA = 0, g_userB = 0;
void CallbackA(DEV_HANDLE, DEV_INT, DEV_CHAR*, void* user) {
    if (user != &g_userA) ++g_torn;
    ++g_calls;
}
void CallbackB(DEV_HANDLE, DEV_INT, DEV_CHAR*, void* user) {
    if (user != &g_userB) ++g_torn;
    ++g_calls;
}

TEST(Facades, ACallbackPairIsNeverTorn) {
    LiveTestDevice live;
    ASSERT_NE(live.Handle(), nullptr);
    TestDevice& dev = live.Device();
    DEV_HANDLE h = live.Handle();
    ASSERT_EQ(connectIntf.SetConnStatusCallBack(h, CallbackA, &g_userA), 0);
    std::atomic<bool> stop{false};
    // One thread keeps replacing the registration while this one keeps invoking it, so an Invoke
    // can fall in the middle of a replacement.
    std::thread writer([&] {
        for (int i = 0; i < 200000; ++i) {
            // The pair starts as A, and round 0 sets B, round 1 sets A, and so on. Each write thus
            // really changes both halves, and a mixed pair would be noticed.
            if (i % 2)
                connectIntf.SetConnStatusCallBack(h, CallbackA, &g_userA);
            else
                connectIntf.SetConnStatusCallBack(h, CallbackB, &g_userB);
        }
        // Set only after the last replacement, so the invoking loop runs for as long as there are
        // replacements to collide with.
        stop = true;
    });
    char text[] = "t";
    while (!stop) dev.InvokeConnStatusCallBack(1, text);
    writer.join();
    // Without this the test would also pass if no callback had ever run, since then nothing could
    // be torn.
    EXPECT_GT(g_calls.load(), 0);
    EXPECT_EQ(g_torn.load(), 0);
}

struct Progress {
    DEV_HANDLE handle = nullptr;
    // Stays at -1 until a report arrives, which is how a test sees that a callback was not called.
    int progress = -1;
};

void HostProgress(DEV_HANDLE hUpgrade, int progress, void* user) {
    Progress* p = static_cast<Progress*>(user);
    p->handle = hUpgrade;
    p->progress = progress;
}

TEST(Facades, UpgradeRecordCarriesTheHostsHandleAndCallback) {
    LiveTestDevice live;
    ASSERT_NE(live.Handle(), nullptr);
    TestDevice& dev = live.Device();
    DEV_HANDLE h = live.Handle();
    Progress progress;
    DEV_HANDLE hostUpgrade = nullptr;
    char file[] = "fw.bin";
    // Two upgrade handles are in play: the device knows the upgrade as 0x5150, while the host
    // receives the address of a record that links that handle with its own callback and user data.
    ASSERT_EQ(manageIntf.StartUpgrade(h, file, HostProgress, &progress, &hostUpgrade), 0);
    ASSERT_NE(hostUpgrade, nullptr);
    EXPECT_NE(hostUpgrade, reinterpret_cast<DEV_HANDLE>(0x5150));  // never the device's own handle

    // The device reports progress through the relay it was given.
    ASSERT_NE(dev.m_lastUpgradeFn, nullptr);
    // The device passes its own handle and the user pointer it was given at the start. The host
    // must see 42 under hostUpgrade instead of 0x5150, so the relay translates the handle on the
    // way.
    dev.m_lastUpgradeFn(reinterpret_cast<DEV_HANDLE>(0x5150), 42, dev.m_lastUpgradeUser);
    EXPECT_EQ(progress.handle, hostUpgrade);
    EXPECT_EQ(progress.progress, 42);

    // Stop reaches the device with its own handle and answers its result.
    EXPECT_EQ(manageIntf.StopUpgrade(hostUpgrade), 7);
    EXPECT_EQ(dev.m_stoppedUpgrade, reinterpret_cast<DEV_HANDLE>(0x5150));
}

TEST(Facades, FailedUpgradeStartLeavesTheHostHandleUntouched) {
    LiveTestDevice live;
    ASSERT_NE(live.Handle(), nullptr);
    // Makes the device refuse the start, so that the facade has no upgrade to hand out.
    live.Device().m_startResult = DEV_ERR_NOT_SUPPORT;
    // A marker that is never followed; finding it again afterwards shows that a failed start
    // writes nothing to the host's variable.
    DEV_HANDLE out = reinterpret_cast<DEV_HANDLE>(0x77);
    char file[] = "fw.bin";
    EXPECT_EQ(manageIntf.StartUpgrade(live.Handle(), file, HostProgress, nullptr, &out), DEV_ERR_NOT_SUPPORT);
    EXPECT_EQ(out, reinterpret_cast<DEV_HANDLE>(0x77));
}

TEST(Facades, StopOfARecordWhoseDeviceIsGoneIsRefusedAndTheRecordStays) {
    DEV_HANDLE hostUpgrade = nullptr;
    {
        LiveTestDevice live;
        ASSERT_NE(live.Handle(), nullptr);
        char file[] = "fw.bin";
        // The record outlives the device, which is destroyed at the end of this block.
        ASSERT_EQ(manageIntf.StartUpgrade(live.Handle(), file, HostProgress, nullptr, &hostUpgrade), 0);
    }
    host::LogCapture log;
    // The record still refers to the destroyed device, so the stop has to check that the device is
    // live before calling it. It answers as for a null handle, with one error line.
    EXPECT_EQ(manageIntf.StopUpgrade(hostUpgrade), DEV_ERR_NULL_HANDLE);
    EXPECT_EQ(log.Count("[StopUpgradeImpl:"), 1u);
    // The cast gives the record its real type back, as deleting it through an untyped handle would
    // be undefined. A refused stop does not free it.
    delete static_cast<tagDEVPLUS_UPGRADE_INFO*>(hostUpgrade);  // still the host's
}

TEST(Facades, ProgressAndStopWithoutARecord) {
    host::LogCapture log;
    // The third argument is the user data through which the relay finds the record. When it is
    // null, the report is dropped with an error line.
    DevUpgradeCallBackImpl(nullptr, 10, nullptr);
    EXPECT_TRUE(log.Contains("[errorcode=0x82000005]"));
    EXPECT_EQ(manageIntf.StopUpgrade(nullptr), DEV_ERR_NULL_HANDLE);
}

TEST(Facades, UpgradeCallbackRegistrationRules) {
    // Made directly and not through CreateInstance, which is enough here because the methods are
    // called on the object and no handle is looked up.
    TestDevice dev;
    Progress first, second;
    DEV_HANDLE up = reinterpret_cast<DEV_HANDLE>(0x10);
    dev.SetUpgradeCallBack(up, HostProgress, &first);
    // A registration is not replaced by a later one for the same upgrade handle: the 5 reaches
    // first, while second stays at -1. To change the callback, it has to be removed before the new
    // one is set.
    dev.SetUpgradeCallBack(up, HostProgress, &second);  // the first registration stays
    dev.InvokeUpgradeCallBack(up, 5);
    EXPECT_EQ(first.progress, 5);
    EXPECT_EQ(second.progress, -1);

    dev.SetUpgradeCallBack(up, nullptr, nullptr);  // removes it
    // Nobody is registered now, so the 6 is dropped and first keeps its 5.
    dev.InvokeUpgradeCallBack(up, 6);
    EXPECT_EQ(first.progress, 5);
    // After the removal the same handle can be registered again, and the 7 reaches second.
    dev.SetUpgradeCallBack(up, HostProgress, &second);
    dev.InvokeUpgradeCallBack(up, 7);
    EXPECT_EQ(second.progress, 7);
}

}  // namespace

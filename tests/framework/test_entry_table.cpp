// The host-facing entry table: its refusals, the live-handle set, and the
// family functions it passes through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DevPlus/DevPlus.h"
#include "dev/DEV_Types.h"
#include "run_together.h"
#include "test_family.h"

namespace {

using testfamily::destroyCalls;
using testfamily::initCalls;
using testfamily::uninitCalls;

// Differs from the "V9.9" of the fixture's registration, so a second registration that took effect
// would show in GetFileVersion.
const char* OtherVersion() { return "other"; }

// Every case starts and ends with the plugin registered and not initialised.
class EntryTable : public ::testing::Test {
protected:
    // The table and its initialised state are shared by the whole process. A case that calls Init
    // therefore has to destroy its instances and call Uninit, or the Init of the next case is
    // refused with -1.
    void SetUp() override {
        table = testfamily::Register();
        ASSERT_NE(table, nullptr);
    }
    vxplugin_export_interface_t* table = nullptr;
};

TEST(EntryTableFresh, NoTableBeforeRegistration) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";  // a fresh process, nothing registered yet
    // The condition is evaluated in the child process and comes back as its exit code, 0 when
    // there is no table. The parent could not check this itself, because an earlier case may have
    // registered there and a registration stays.
    EXPECT_EXIT(std::exit(DEVPLUS_GetPluginInterface() == nullptr ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// The fourth argument of DEVPLUS_SetInterface, the destroy function, is null here. The chain of
// checks stops at the first failure, and s_live has to go from 1 back to 0, so DestroyInstance
// must end the device even without help from the family.
TEST(EntryTableFresh, WithoutDestroyFunctionTheDeviceIsDeletedThroughItsBase) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            DEVPLUS_SetInterface(nullptr, nullptr, testfamily::Create, nullptr, testfamily::Keys, testfamily::Version);
            vxplugin_export_interface_t* t = DEVPLUS_GetPluginInterface();
            VxpluginHandle h = nullptr;
            bool ok = t->Init() == 0 && t->CreateInstance(&h) == 0 && TestDevice::s_live == 1 &&
                      t->DestroyInstance(h) == 0 && TestDevice::s_live == 0 && t->Uninit() == 0;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Two versions that tell the competing registrations apart: threads with an even index offer A,
// those with an odd index offer B.
const char* VersionA() { return "A"; }
const char* VersionB() { return "B"; }

TEST(EntryTableFresh, ConcurrentFirstRegistrationsKeepOneWhole) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Which thread wins is left open, so either version passes. What is fixed is that all eight
    // threads see one non-null table.
    EXPECT_EXIT(
        {
            // Hosts that look the plugin up from several threads at once: one
            // registration wins whole, and everyone gets the same table.
            std::vector<std::function<void()>> calls;
            std::vector<vxplugin_export_interface_t*> tables(8, nullptr);
            for (size_t i = 0; i < tables.size(); ++i) {
                // The index is captured by value because the loop goes on changing it. The vector
                // has its full size beforehand, so each thread writes only its own element and no
                // element moves.
                calls.push_back([&tables, i] {
                    DEVPLUS_SetInterface(nullptr, nullptr, testfamily::Create, nullptr, testfamily::Keys,
                                         i % 2 == 0 ? VersionA : VersionB);
                    tables[i] = DEVPLUS_GetPluginInterface();
                });
            }
            RunTogether("first registrations", calls);
            bool ok = tables[0] != nullptr;
            for (vxplugin_export_interface_t* t : tables) ok = ok && t == tables[0];
            const std::string version = ok ? tables[0]->GetFileVersion() : "";
            std::exit(ok && (version == "A" || version == "B") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EntryTable, SameTableEachTimeAndTheFirstRegistrationStays) {
    // The later registration is ignored without an error: the table pointer, the version and the
    // key list all stay those of the first.
    DEVPLUS_SetInterface(nullptr, nullptr, testfamily::Create, nullptr, testfamily::Keys, OtherVersion);
    EXPECT_EQ(DEVPLUS_GetPluginInterface(), table);
    EXPECT_STREQ(table->GetFileVersion(), "V9.9");
    EXPECT_EQ(table->GetAllInterfaceIkeys(), testfamily::keys);
}

TEST_F(EntryTable, InitTwiceIsRefusedAndLeavesThePluginInitialised) {
    // The family's counters run on across cases, so the checks compare with the value at the start
    // and not with a fixed number.
    int before = initCalls;
    EXPECT_EQ(table->Init(), 0);
    // The refusal comes before the family's init function is called, which is why initCalls rises
    // by one and not by two.
    EXPECT_EQ(table->Init(), -1);
    EXPECT_EQ(initCalls, before + 1);
    VxpluginHandle h = nullptr;
    EXPECT_EQ(table->CreateInstance(&h), 0);  // still initialised
    EXPECT_EQ(table->DestroyInstance(h), 0);
    EXPECT_EQ(table->Uninit(), 0);
}

TEST_F(EntryTable, UninitIsRefusedWhileAnInstanceLives) {
    ASSERT_EQ(table->Init(), 0);
    VxpluginHandle h = nullptr;
    ASSERT_EQ(table->CreateInstance(&h), 0);
    int before = uninitCalls;
    // The refused call must not reach the family's uninit function, or the family would be shut
    // down under a living device. The same call succeeds once the instance is destroyed.
    EXPECT_EQ(table->Uninit(), -1);
    EXPECT_EQ(uninitCalls, before);
    EXPECT_EQ(table->DestroyInstance(h), 0);
    EXPECT_EQ(table->Uninit(), 0);
    EXPECT_EQ(uninitCalls, before + 1);
    EXPECT_EQ(table->Uninit(), -1);  // no longer initialised
}

TEST_F(EntryTable, RefusalsWhileNotInitialised) {
    // A made-up address that must never be dereferenced. Finding it unchanged after the refused
    // CreateInstance shows that a refusal does not write to the output parameter.
    VxpluginHandle h = reinterpret_cast<VxpluginHandle>(0x1);
    VxpluginHandle out = nullptr;
    EXPECT_EQ(table->CreateInstance(&h), -1);
    EXPECT_EQ(h, reinterpret_cast<VxpluginHandle>(0x1));
    EXPECT_EQ(TestDevice::s_live, 0);
    // Without initialisation this is -1, whereas an initialised plugin answers 0 for a handle it
    // does not hold.
    EXPECT_EQ(table->DestroyInstance(h), -1);
    EXPECT_EQ(table->QueryInterface(h, "Device.IConnect", &out), -1);
    EXPECT_EQ(table->Uninit(), -1);
    // The key list and version do not depend on initialisation.
    EXPECT_STREQ(table->GetFileVersion(), "V9.9");
}

TEST_F(EntryTable, DestroyingTwiceDestroysOnce) {
    ASSERT_EQ(table->Init(), 0);
    VxpluginHandle h = nullptr;
    ASSERT_EQ(table->CreateInstance(&h), 0);
    int before = destroyCalls;
    EXPECT_EQ(table->DestroyInstance(h), 0);
    EXPECT_EQ(TestDevice::s_live, 0);
    // The object is already freed, so the handle may only be looked up among the live ones, not
    // followed. The answer is still 0, but destroyCalls has risen by just one.
    EXPECT_EQ(table->DestroyInstance(h), 0);
    EXPECT_EQ(destroyCalls, before + 1);
    EXPECT_EQ(table->DestroyInstance(nullptr), 0);
    EXPECT_EQ(table->Uninit(), 0);
}

TEST_F(EntryTable, QueryInterfaceAnswersFromTheRegistry) {
    ASSERT_EQ(table->Init(), 0);
    VxpluginHandle h = nullptr;
    ASSERT_EQ(table->CreateInstance(&h), 0);

    // The expected answers are the addresses of the interface tables themselves, so the comparison
    // is by identity and not by content.
    struct Case {
        const char* key;
        const void* table;
    } cases[] = {
        {"Device.IConnect", &connectIntf}, {"Device.IConfig", &configIntf}, {"Device.IControl", &controlIntf},
        {"Device.IStatus", &statusIntf},   {"Device.IManage", &manageIntf},
    };
    for (const Case& c : cases) {
        VxpluginHandle out = nullptr;
        EXPECT_EQ(table->QueryInterface(h, c.key, &out), 0) << c.key;
        EXPECT_EQ(out, c.table) << c.key;
    }
    // On a live handle an unknown key gives -2 and sets the output to null. Keys are
    // case-sensitive here, so "device.iconnect" is unknown too.
    for (const char* key : {"Device.IFoo", "device.iconnect", ""}) {
        VxpluginHandle out = reinterpret_cast<VxpluginHandle>(0x1);
        EXPECT_EQ(table->QueryInterface(h, key, &out), -2) << key;
        EXPECT_EQ(out, nullptr) << key;
    }
    // A handle that is not live is answered as a null one: 0, the table untouched.
    TestDevice stray;
    VxpluginHandle gone = nullptr;
    ASSERT_EQ(table->CreateInstance(&gone), 0);
    ASSERT_EQ(table->DestroyInstance(gone), 0);
    // A handle is the address of the device's CDevBase part. The cast comes before the conversion
    // to a handle because the address of the whole TestDevice may be a different one.
    const VxpluginHandle notLive[] = {nullptr, static_cast<CDevBase*>(&stray), gone};
    for (VxpluginHandle hNotLive : notLive) {
        VxpluginHandle untouched = reinterpret_cast<VxpluginHandle>(0x1);
        EXPECT_EQ(table->QueryInterface(hNotLive, "Device.IConnect", &untouched), 0);
        EXPECT_EQ(untouched, reinterpret_cast<VxpluginHandle>(0x1));
    }

    EXPECT_EQ(table->DestroyInstance(h), 0);
    EXPECT_EQ(table->Uninit(), 0);
}

TEST_F(EntryTable, AnExceptionFromTheFamilyBecomesARefusal) {
    ASSERT_EQ(table->Init(), 0);
    VxpluginHandle h = nullptr;
    ASSERT_EQ(table->CreateInstance(&h), 0);
    // A facade operation that throws is answered with an error code, not the exception.
    VxpluginHandle out = nullptr;
    ASSERT_EQ(table->QueryInterface(h, "Device.IConnect", &out), 0);
    const DEV_CONNECT_INTF* conn = static_cast<const DEV_CONNECT_INTF*>(out);
    // The way back takes the same two steps: first to CDevBase, which is what the handle points
    // at, then down to TestDevice.
    TestDevice* dev = static_cast<TestDevice*>(static_cast<CDevBase*>(h));
    // Running out of memory has an error code of its own; the other exception tried below is
    // answered with DEV_ERR_SYSTEM_CALL.
    dev->m_throw = TestDevice::Throw::BadAlloc;
    EXPECT_EQ(conn->Connect(h, nullptr), DEV_ERR_NEW_MEMORY);
    dev->m_throw = TestDevice::Throw::Other;
    EXPECT_EQ(conn->Connect(h, nullptr), DEV_ERR_SYSTEM_CALL);
    // The device is still live after both exceptions and can be destroyed in the usual way, which
    // Uninit depends on.
    EXPECT_EQ(table->DestroyInstance(h), 0);
    EXPECT_EQ(table->Uninit(), 0);
}

}  // namespace

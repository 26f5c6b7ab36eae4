// A small device family for exercising the framework layer without a screen.
#ifndef TESTS_TEST_FAMILY_H
#define TESTS_TEST_FAMILY_H

#include <atomic>
#include <functional>
#include <stdexcept>

#include "DevPlus/DevPlus.h"
#include "DevPlus/DevPlus_Base.h"
#include "DevPlus/DevPlus_Config.h"
#include "DevPlus/DevPlus_Connect.h"
#include "DevPlus/DevPlus_Control.h"
#include "DevPlus/DevPlus_Manage.h"
#include "DevPlus/DevPlus_Status.h"

// A device with all five facades bound, overriding a few operations.
class TestDevice : public CDevBase,
                   public CDevConnect,
                   public CDevConfig,
                   public CDevControl,
                   public CDevStatus,
                   public CDevManage {
public:
    static std::atomic<int> s_live;

    enum class Throw { None, BadAlloc, Other };
    Throw m_throw = Throw::None;

    void* m_lastUpgradeUser = nullptr;
    DevUpgradeCallBack m_lastUpgradeFn = nullptr;
    DEV_HANDLE m_stoppedUpgrade = nullptr;
    DEV_INT m_startResult = 0;
    // What DisConnect does when set; the facade's default otherwise.
    std::function<DEV_INT()> m_onDisConnect;

    TestDevice() {
        ++s_live;
        CDevConnect::Bind(this);
        CDevConfig::Bind(this);
        CDevControl::Bind(this);
        CDevStatus::Bind(this);
        CDevManage::Bind(this);
    }
    ~TestDevice() override { --s_live; }

    DEV_INT Connect(DEV_STR) override {
        if (m_throw == Throw::BadAlloc) throw std::bad_alloc();
        if (m_throw == Throw::Other) throw std::runtime_error("boom");
        return 0;
    }
    DEV_INT DisConnect() override { return m_onDisConnect ? m_onDisConnect() : CDevConnect::DisConnect(); }
    DEV_INT StartUpgrade(DEV_STR, DevUpgradeCallBack pfun, void* pUserData, DEV_HANDLE* phUpgrade) override {
        m_lastUpgradeFn = pfun;
        m_lastUpgradeUser = pUserData;
        *phUpgrade = reinterpret_cast<DEV_HANDLE>(0x5150);
        return m_startResult;
    }
    DEV_INT StopUpgrade(DEV_HANDLE hUpgrade) override {
        m_stoppedUpgrade = hUpgrade;
        return 7;
    }
    using CDevConnect::InvokeConnStatusCallBack;
    using CDevManage::InvokeUpgradeCallBack;
    using CDevManage::SetUpgradeCallBack;
};

// The family's six functions, with counts of the calls the framework made.
namespace testfamily {

extern std::atomic<int> initCalls;
extern std::atomic<int> uninitCalls;
extern std::atomic<int> destroyCalls;
// When set, CreateInstance makes a bare CDevBase, which registers no interface.
extern std::atomic<bool> createBare;
// How DestroyInstance fails: when destroyResult is not 0 it answers that and
// keeps the device; with destroyThrows set it throws instead (bad_alloc or
// another exception).
enum class DestroyThrow { None, BadAlloc, Other };
extern std::atomic<int32_t> destroyResult;
extern std::atomic<DestroyThrow> destroyThrows;
extern const char* keys[];

int32_t Init();
int32_t Uninit();
int32_t Create(CDevBase** pp);
int32_t Destroy(CDevBase* p);
const char** Keys();
const char* Version();  // "V9.9"

// Registers the six functions (the first registration of the process stays)
// and answers the export table.
vxplugin_export_interface_t* Register();

}  // namespace testfamily

// A TestDevice made through the entry table, so that its handle is live. The
// plugin is initialised while one exists; the last one gone uninitialises it.
class LiveTestDevice {
public:
    LiveTestDevice();
    ~LiveTestDevice();
    LiveTestDevice(const LiveTestDevice&) = delete;
    LiveTestDevice& operator=(const LiveTestDevice&) = delete;

    DEV_HANDLE Handle() const { return m_handle; }
    TestDevice& Device() const { return *static_cast<TestDevice*>(static_cast<CDevBase*>(m_handle)); }

private:
    vxplugin_export_interface_t* m_table;
    VxpluginHandle m_handle = nullptr;
};

#endif

// A small device family for exercising the framework layer without a screen.
#ifndef TESTS_TEST_FAMILY_H
#define TESTS_TEST_FAMILY_H

#include <atomic>
#include <stdexcept>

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

#endif

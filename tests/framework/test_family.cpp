#include "test_family.h"

std::atomic<int> TestDevice::s_live{0};

namespace testfamily {

std::atomic<int> initCalls{0};
std::atomic<int> uninitCalls{0};
std::atomic<int> destroyCalls{0};
std::atomic<bool> createBare{false};
std::atomic<int32_t> destroyResult{0};
std::atomic<DestroyThrow> destroyThrows{DestroyThrow::None};
// The null entry marks the end of the list.
const char* keys[] = {"Device.IConnect", nullptr};

int32_t Init() {
    ++initCalls;
    return 0;
}

int32_t Uninit() {
    ++uninitCalls;
    return 0;
}

int32_t Create(CDevBase** pp) {
    *pp = createBare ? new CDevBase() : new TestDevice();
    return 0;
}

int32_t Destroy(CDevBase* p) {
    ++destroyCalls;
    if (destroyThrows == DestroyThrow::BadAlloc) throw std::bad_alloc();
    if (destroyThrows == DestroyThrow::Other) throw std::runtime_error("destroy failed");
    if (destroyResult != 0) return destroyResult;
    delete p;
    return 0;
}

const char** Keys() { return keys; }
const char* Version() { return "V9.9"; }

vxplugin_export_interface_t* Register() {
    DEVPLUS_SetInterface(Init, Uninit, Create, Destroy, Keys, Version);
    return DEVPLUS_GetPluginInterface();
}

}  // namespace testfamily

LiveTestDevice::LiveTestDevice() : m_table(testfamily::Register()) {
    m_table->Init();  // -1 while another one keeps the plugin initialised
    m_table->CreateInstance(&m_handle);
}

LiveTestDevice::~LiveTestDevice() {
    // Destroyed before Uninit, which answers -1 while a device is live.
    m_table->DestroyInstance(m_handle);
    m_table->Uninit();  // -1 while another one is still live
}

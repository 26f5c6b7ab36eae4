/*
 * Loads the plugin, fetches its entry table and brackets its use with Init and Uninit. Load must
 * succeed before Init, which calls through the table unchecked.
 */
#include "plugin_library.h"

#include <dlfcn.h>

namespace ledctl {

PluginLibrary::~PluginLibrary() {
    // Uninit is plugin code, so it has to run before dlclose can unmap it.
    if (m_initialised) m_table->Uninit();
    if (m_library != nullptr) dlclose(m_library);
}

bool PluginLibrary::Load(const std::string& path, std::string& error) {
    // RTLD_NOW makes unresolved functions fail here instead of at a later call.
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "dlopen failed";
        return false;
    }
    void* symbol = dlsym(m_library, VXPLUGIN_ENTRY_SYMBOL);
    if (symbol == nullptr) {
        error = path + " exports no " VXPLUGIN_ENTRY_SYMBOL;
        return false;
    }
    m_table = reinterpret_cast<Vxplugin_GetPluginInterface>(symbol)();
    if (m_table == nullptr) {
        error = VXPLUGIN_ENTRY_SYMBOL " of " + path + " returned no entry table";
        return false;
    }
    return true;
}

bool PluginLibrary::Init(std::string& error) {
    if (m_initialised) return true;
    const int32_t r = m_table->Init();
    // A failed Init leaves the flag unset: the next call tries again, and the destructor skips
    // Uninit.
    if (r != 0) {
        error = "Init returned " + std::to_string(r);
        return false;
    }
    m_initialised = true;
    return true;
}

void* PluginLibrary::Symbol(const char* name) const {
    return m_library != nullptr ? dlsym(m_library, name) : nullptr;
}

}  // namespace ledctl

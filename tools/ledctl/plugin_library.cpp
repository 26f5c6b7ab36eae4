#include "plugin_library.h"

#include <dlfcn.h>

namespace ledctl {

PluginLibrary::~PluginLibrary() {
    if (m_library != nullptr) dlclose(m_library);
}

bool PluginLibrary::Load(const std::string& path, std::string& error) {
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

}  // namespace ledctl

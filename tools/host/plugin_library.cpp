/*
 * Takes the plugin from dlopen through its entry function to the table it returns, then through
 * Init. A non-null table is what counts as loaded, and Init() needs one. The destructor undoes the
 * steps in reverse.
 */
#include "plugin_library.h"

#include <dlfcn.h>

namespace host {

PluginLibrary::PluginLibrary(const std::string& path) {
    std::string error;
    // The local error can be dropped because Load() keeps the reason in m_error too.
    Load(path, error);
}

PluginLibrary::~PluginLibrary() {
    // Uninit is code inside the library, so it has to run before dlclose can unmap it.
    if (m_initialised) m_table->Uninit();
    if (m_library != nullptr) dlclose(m_library);
}

bool PluginLibrary::Load(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the plugin's symbols from resolving those of libraries loaded later.
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        const char* why = dlerror();
        m_error = why != nullptr ? why : "dlopen failed";
    } else if (void* symbol = dlsym(m_library, VXPLUGIN_ENTRY_SYMBOL)) {
        m_table = reinterpret_cast<Vxplugin_GetPluginInterface>(symbol)();
        if (m_table == nullptr) m_error = VXPLUGIN_ENTRY_SYMBOL " of " + path + " returned no entry table";
    } else {
        m_error = path + " exports no " VXPLUGIN_ENTRY_SYMBOL;
    }
    if (!Loaded()) error = m_error;
    return Loaded();
}

bool PluginLibrary::Init(std::string& error) {
    if (m_initialised) return true;
    const int32_t r = m_table->Init();
    // A failure leaves m_initialised false: a later call tries again, and the destructor skips
    // Uninit.
    if (r != 0) {
        error = "Init returned " + std::to_string(r);
        return false;
    }
    m_initialised = true;
    return true;
}

void* PluginLibrary::Symbol(const char* name) const { return m_library != nullptr ? dlsym(m_library, name) : nullptr; }

}  // namespace host

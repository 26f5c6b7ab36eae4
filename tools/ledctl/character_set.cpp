#include "character_set.h"

#include <vector>

#include "plugin_library.h"

namespace ledctl {

namespace {

// UTF_8ToGB2312(unsigned char*, int, unsigned char*, int), exported with C++ linkage.
const char kConverter[] = "_Z13UTF_8ToGB2312PhiS_i";

}  // namespace

bool PluginCharacterSet::Bind(const host::PluginLibrary& plugin, std::string& error) {
    m_convert = reinterpret_cast<Convert>(plugin.Symbol(kConverter));
    if (m_convert == nullptr) {
        error = "the plugin exports no UTF_8ToGB2312";
        return false;
    }
    return true;
}

bool PluginCharacterSet::HasGb2312Code(const std::string& utf8Char) const {
    // A character without a code converts to 00 00, which ends the output.
    std::vector<unsigned char> in(utf8Char.begin(), utf8Char.end());
    unsigned char out[8] = {};
    m_convert(out, static_cast<int>(sizeof out), in.data(), static_cast<int>(in.size()));
    return out[0] != 0;
}

}  // namespace ledctl

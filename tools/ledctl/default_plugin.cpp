/*
 * Builds the plugin's path from the folder of the running executable, so a known folder makes the
 * working directory irrelevant.
 */
#include "default_plugin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace ledctl {
namespace {

// The folder of ledctl's own file, links resolved; empty when unknown.
std::string ExecutableFolder() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    const std::string file(path, static_cast<size_t>(n));
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// stat follows links, so a link to a plugin file counts, while a folder of that name does not.
bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string DefaultPluginPath() {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) return LEDCTL_PLUGIN_FILE;  // left to the loader's search
    const std::string installed = folder + "/" LEDCTL_INSTALLED_PLUGIN;
    const std::string built = folder + "/" LEDCTL_BUILT_PLUGIN;
    if (!IsFile(installed) && IsFile(built)) return built;
    return installed;
}

}  // namespace ledctl

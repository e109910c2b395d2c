/*
 * Works out folder names from the environment, the password database and the executable's own
 * path. The functions that build a name return an empty string when they have nothing to build it
 * from, and nothing here creates a folder.
 */
#include "DataPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace desktop {

std::string dataFolderFor(const char* xdgDataHome, const char* home) {
    // The base-directory rules: a relative XDG_DATA_HOME is invalid and ignored.
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/numbrel";
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/numbrel";
    return {};
}

std::string defaultDataFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset. The entry belongs to the C library and a later lookup may
    // overwrite it, so its path is used at once.
    if (!home || !*home) {
        if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir;
    }
    return dataFolderFor(std::getenv("XDG_DATA_HOME"), home);
}

std::string executableFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path().string();
}

std::string installedShareFolder(const std::string& executableFolder, const std::string& name) {
    if (executableFolder.empty()) return {};
    // With /usr/bin and the name assets this gives /usr/share/numbrel/assets.
    return (std::filesystem::path(executableFolder).parent_path() / "share" / "numbrel" / name).string();
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    // With ec given, a failed lookup yields false instead of an exception.
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string chooseAssetRoot(const char* environmentValue, const std::string& installedFolder,
                            const std::string& buildFolder, bool& found) {
    if (environmentValue && *environmentValue) {
        // A set variable wins even when its folder is missing; found then says so.
        found = isFolder(environmentValue);
        return environmentValue;
    }
    // An installed binary uses its own copy even when the tree it was built in is still there.
    if (isFolder(installedFolder)) {
        found = true;
        return installedFolder;
    }
    found = isFolder(buildFolder);
    return buildFolder;
}

} // namespace desktop

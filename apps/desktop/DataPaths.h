#pragma once
// Where the desktop game keeps the player's data and finds its assets and texts.

#include <string>

namespace desktop {

/// $XDG_DATA_HOME/numbrel when that is an absolute path, else $HOME/.local/share/numbrel;
/// empty when neither is known. The inputs are the environment's values (null when unset).
std::string dataFolderFor(const char* xdgDataHome, const char* home);
/// dataFolderFor with this process's environment (and the password database for the home).
std::string defaultDataFolder();

/// The folder holding this executable, or empty.
std::string executableFolder();

/// Where an installed binary's own copy of a share folder lies: <exe>/../share/numbrel/<name>.
std::string installedShareFolder(const std::string& executableFolder, const std::string& name);

/// The asset root: $NUMBREL_ASSETS when set, else the installed copy next to the executable
/// when there is one, else the build tree's. `found` tells whether the chosen folder exists.
std::string chooseAssetRoot(const char* environmentValue, const std::string& installedFolder,
                            const std::string& buildFolder, bool& found);

/// True when path names an existing folder.
bool isFolder(const std::string& path);

} // namespace desktop

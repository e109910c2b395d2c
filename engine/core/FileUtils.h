#pragma once
// Resource lookup by name: a resource root (the generated assets) and an ordered list of
// search folders under it. Also the writable data folder.

#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& get();

    /// The folder the search folders live in. Default: $NUMBREL_ASSETS, else the build's assets.
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const { return root_; }
    /// Folders searched in order; "" (the root itself) is always searched last.
    void setSearchPaths(const std::vector<std::string>& folders);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    /// Full path of the first match, or empty when no folder has it. An absolute name is
    /// returned as is when the file exists. Names with ".." are refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    /// The whole file, or nothing when it cannot be read.
    std::optional<std::string> getContents(const std::string& name) const;

    /// Changes whenever the root or the search folders do, so a cache of found paths knows
    /// when to start again.
    unsigned getGeneration() const { return generation_; }

    /// Folder for the settings store and the games-services records.
    void setWritablePath(const std::string& folder);
    const std::string& getWritablePath() const { return writablePath_; }

private:
    FileUtils();
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    unsigned generation_ = 0;
};

/// The whole of a file by its path, read in one go when its size is known (pipes and the like
/// are read to their end); nothing when it cannot be opened or read, or is a directory.
std::optional<std::string> readFile(const std::string& path);

/// Logs a missing asset once per name and counts every lookup that missed.
void reportMissingAsset(const char* kind, const std::string& name);
int missingAssetCount();
void resetMissingAssets();

} // namespace engine

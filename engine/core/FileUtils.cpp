#include "engine/core/FileUtils.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "engine/core/Log.h"

#ifndef NUMBREL_DEFAULT_ASSET_DIR
#define NUMBREL_DEFAULT_ASSET_DIR "assets"
#endif

namespace engine {
namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Asset names come from our own code and data; refuse any that climb out of the folders.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a.back() == '/' ? a + b : a + "/" + b;
}

std::mutex missingMutex;
std::set<std::string> missingNames;
int missingCount = 0;

} // namespace

FileUtils& FileUtils::get() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() {
    const char* env = std::getenv("NUMBREL_ASSETS");
    root_ = env && *env ? env : NUMBREL_DEFAULT_ASSET_DIR;
}

void FileUtils::setResourceRoot(const std::string& root) { root_ = root; }

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) { searchPaths_ = folders; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return isRegularFile(name) ? name : std::string();
    if (!isSafeName(name)) return {};
    for (const auto& folder : searchPaths_) {
        std::string candidate = join(join(root_, folder), name);
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = join(root_, name);
    return isRegularFile(candidate) ? candidate : std::string();
}

std::optional<std::string> FileUtils::getContents(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

void FileUtils::setWritablePath(const std::string& folder) { writablePath_ = folder; }

void reportMissingAsset(const char* kind, const std::string& name) {
    std::lock_guard<std::mutex> lock(missingMutex);
    ++missingCount;
    if (missingNames.insert(std::string(kind) + ":" + name).second)
        logAt(LogLevel::Warning, "missing %s: %s", kind, name.c_str());
}

int missingAssetCount() {
    std::lock_guard<std::mutex> lock(missingMutex);
    return missingCount;
}

void resetMissingAssets() {
    std::lock_guard<std::mutex> lock(missingMutex);
    missingCount = 0;
    missingNames.clear();
}

} // namespace engine

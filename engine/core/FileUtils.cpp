#include "engine/core/FileUtils.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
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

// path = join(path, part): one slash between them, none added to an empty side.
void appendPart(std::string& path, const std::string& part) {
    if (part.empty()) return;
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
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

// Setting what is already set changes nothing a cache of found paths depends on.
void FileUtils::setResourceRoot(const std::string& root) {
    if (root == root_) return;
    root_ = root;
    ++generation_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) {
    if (folders == searchPaths_) return;
    searchPaths_ = folders;
    ++generation_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return isRegularFile(name) ? name : std::string();
    if (!isSafeName(name)) return {};
    // One buffer for every candidate: sounds are looked up each time they play.
    size_t longestFolder = 0;
    for (const auto& folder : searchPaths_)
        longestFolder = std::max(longestFolder, folder.size());
    std::string candidate;
    candidate.reserve(root_.size() + longestFolder + name.size() + 2);
    for (const auto& folder : searchPaths_) {
        candidate.clear();
        appendPart(candidate, root_);
        appendPart(candidate, folder);
        appendPart(candidate, name);
        if (isRegularFile(candidate)) return candidate;
    }
    candidate.clear();
    appendPart(candidate, root_);
    appendPart(candidate, name);
    if (isRegularFile(candidate)) return candidate;
    return {};
}

std::optional<std::string> FileUtils::getContents(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readFile(path);
}

std::optional<std::string> readFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        // One buffer of the right size, rather than a stream's repeated growing.
        bytes.resize(static_cast<size_t>(st.st_size));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount())); // it may have shrunk meanwhile
        if (in.bad()) return std::nullopt;
        if (in.eof()) return bytes;
    }
    // Unknown size, or the file grew since: read on to its end.
    char chunk[16384];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writablePath_ = folder;
}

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

#pragma once
// Resource lookup by name: a resource root (the generated assets) and an ordered list of
// search folders under it. Also the writable data folder.

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct stat;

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

/// What reading a file by its path found.
enum class FileReadStatus {
    Read,     ///< every byte of it
    Missing,  ///< no such file (or a part of the path is not a folder)
    NotAFile, ///< a folder, FIFO, socket or device (or a link, where links are refused)
    TooLarge, ///< more bytes than the reader takes: nothing read
    Failed,   ///< it could not be opened or read (error says why)
};

/// The calls a read makes, so the settings store's fault tests can fail any one of them.
struct FileReadCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    int (*fstat)(int fd, struct stat* info);
    int (*close)(int fd);
    static FileReadCalls system();
};

struct FileReadOptions {
    /// False: a symbolic link as the file itself is refused (NotAFile).
    bool followLinks = true;
    /// True: pipes, FIFOs and character devices are read too, up to the limit (a script named on
    /// the command line may be one). A FIFO nobody writes to reads as empty rather than waiting.
    bool streams = false;
    /// The calls to make; null: the system's.
    const FileReadCalls* calls = nullptr;
};

/// Reads the whole file at path into bytes, when it is a regular file of at most maxBytes. It
/// is opened without blocking (a FIFO cannot hang the open) and checked on the open descriptor
/// before anything is read, so a link to /dev/zero or a folder in its place reads nothing.
/// error: the errno of Missing and Failed.
FileReadStatus readFileLimited(const std::string& path, size_t maxBytes, std::string& bytes, int& error,
                               const FileReadOptions& options = {});
/// A few words for a log line: "not a regular file", "larger than 64 KiB", strerror(error).
std::string describeFileRead(FileReadStatus status, int error, size_t maxBytes);
/// The whole of a regular file of at most maxBytes; nothing otherwise.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes);

/// The largest asset file any reader takes (textures, fonts, skeletons, sounds).
inline constexpr size_t kLargestAssetFile = size_t{64} << 20;

/// Writes bytes to "<path>.tmp-<pid>-<n>", syncs it, renames it over path and syncs the folder:
/// path holds the old bytes or the new, never a mix. False on failure (the temporary file is
/// removed). The folder must be there.
bool writeFileAtomically(const std::string& path, const std::string& bytes);

/// Removes the temporary files a writer of "<stem>" left when it died mid-write in folder:
/// "<stem>.tmp" and "<stem>.tmp-<pid>-<n>" (a stem ending in '*' stands for every name that
/// starts with it). liveWriters false: a file whose process still runs (another game on the
/// same folder, mid-write) is left alone; true: the caller holds the writers' lock, so every one
/// is a dead writer's. Answers how many were removed. unlinkCall: null for the system's.
int sweepTemporaryFiles(const std::string& folder, const std::string& stem, bool liveWriters,
                        int (*unlinkCall)(const char*) = nullptr);

/// Logs a missing asset once per name and counts every lookup that missed.
void reportMissingAsset(const char* kind, const std::string& name);
int missingAssetCount();
void resetMissingAssets();

} // namespace engine

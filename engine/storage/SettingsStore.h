#pragma once
// The settings store: typed key-value pairs kept in one file in the data folder.
//
// Values live in memory; flush() makes them durable. A flush writes a temporary file beside
// the store, syncs it, renames it over the store and syncs the folder, so after a crash the
// file holds either the previous flush or the new one, never a mix. A file that does not
// parse is kept aside under a new name (never deleted) and the store starts empty.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <variant>

namespace engine {

/// A stored value: boolean, 32-bit signed integer or text (any bytes).
using SettingsValue = std::variant<bool, int32_t, std::string>;

/// "bool", "int" or "text".
const char* settingsTypeName(const SettingsValue& value);

/// The file-system calls the store makes, so tests can fail any one of them. Each has the
/// POSIX meaning and error convention (-1 and errno).
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
    int (*unlink)(const char* path);

    /// The real calls.
    static FileSystemCalls system();
};

class SettingsStore {
public:
    /// File name of the store inside its folder.
    static constexpr const char* fileName = "settings.store";

    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Loads the store at `path` and writes there from now on. Values held in memory before
    /// (flushed or not) are replaced by the file's. A missing file is an empty store; a file
    /// that cannot be read or parsed is kept aside and the store starts empty (one log line).
    void open(const std::string& path);
    /// open(folder + "/settings.store"). The folder is created by the first flush if missing.
    void openInFolder(const std::string& folder);
    /// Path of the store file; empty until opened (then the store is memory-only).
    const std::string& path() const { return path_; }

    /// The stored value, or `fallback` when the key is missing or holds another type.
    bool getBool(const std::string& key, bool fallback) const;
    int32_t getInt(const std::string& key, int32_t fallback) const;
    std::string getString(const std::string& key, const std::string& fallback) const;

    /// Replaces the key's value (and its type). Durable after the next successful flush.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int32_t value);
    void setString(const std::string& key, const std::string& value);

    /// Writes every value to the file durably. False when it could not (logged once per kind
    /// of failure); the values stay in memory and a later flush tries again. Nothing changed
    /// since the last successful flush or open: nothing to write, true.
    bool flush();
    /// True when values changed since the last successful flush or open.
    bool isDirty() const { return dirty_; }

    /// Every key with its typed value, in key order (the simulator dumps it).
    const std::map<std::string, SettingsValue>& contents() const { return values_; }

    /// Replaces the file-system calls (fault-injection tests).
    void setFileSystemCalls(const FileSystemCalls& calls) { fs_ = calls; }

    /// The encoded file for a set of values, and the reverse. decode() answers false, with
    /// a short reason, for any input encode() could not have produced.
    static std::string encode(const std::map<std::string, SettingsValue>& values);
    static bool decode(const std::string& bytes, std::map<std::string, SettingsValue>& values,
                       const char*& reason);

private:
    enum class Failure {
        NoFile,
        CreateFolder,
        OpenTemporary,
        Write,
        Sync,
        Close,
        Rename,
        SyncFolder,
        KeepAside
    };

    bool readFile(std::string& bytes, int& error);
    bool keepAside(std::string& asideName, int& error);
    bool writeDurably(const std::string& bytes);
    void reportFailure(Failure failure, int error);
    void set(const std::string& key, SettingsValue value);

    FileSystemCalls fs_;
    std::string path_;
    std::map<std::string, SettingsValue> values_;
    bool dirty_ = false;
    // A bad file we could not move aside yet: it must not be replaced before it is.
    bool asidePending_ = false;
    std::set<Failure> reported_;
};

/// The engine's one shared store (memory-only until pointed at a folder with openInFolder).
SettingsStore& settingsStore();

} // namespace engine

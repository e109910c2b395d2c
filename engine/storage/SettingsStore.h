#pragma once
// The settings store: typed key-value pairs kept in one file in the data folder.
//
// Values live in memory; flush() makes them durable. Several processes may share one store
// file (two game windows, the simulator beside the game), so a flush holds an advisory lock on
// "<store>.lock" while it reads what is on disk, lays the keys this store changed over it (the
// other process's keys survive), writes a temporary file of its own name, syncs it, keeps the
// file it replaces as "<store>.prev" and renames the new one over the store. The store file is
// therefore always whole and parses, and a crash at any point leaves the previous flush or the
// new one. A store file that does not parse is kept aside under a new name (never deleted) and
// the previous copy is loaded instead, losing at most the last flush; with no good copy the
// store starts empty. Main thread only (each thread or process has its own instance).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <variant>

#include "engine/core/FileUtils.h"

struct stat;

namespace engine {

/// A stored value: boolean, 32-bit signed integer or text (any bytes).
using SettingsValue = std::variant<bool, int32_t, std::string>;

/// "bool", "int" or "text".
const char* settingsTypeName(const SettingsValue& value);

/// The file-system calls the store makes, so tests can fail any one of them. Each has the
/// POSIX meaning and error convention (-1 and errno); lock is flock().
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*lock)(int fd, int operation);
    int (*fstat)(int fd, struct stat* info);

    /// The real calls.
    static FileSystemCalls system();
};

/// What the player is told about their progress, whichever store it concerns.
enum class StoreNotice {
    RestoredFromPrevious, ///< the store file was damaged; the last good copy was loaded
    CannotWrite,          ///< a flush failed (read-only or full disk, ...); progress is in memory
    StartedAfresh,        ///< the store file and its previous copy were both unreadable: nothing was kept
    GameNotRestored,      ///< the game in progress could not be brought back (its file was set aside)
    GameNotKept,          ///< the game in progress could not be written (read-only folder, say)
};

/// Posts a notice for the game to show. Each kind is posted at most once a run, however many
/// stores or flushes meet it. Any thread.
void postStoreNotice(StoreNotice notice);
/// The oldest notice not yet taken; false when there is none. Any thread.
bool takeStoreNotice(StoreNotice& notice);
/// Forgets every notice, taken or not (a new run in tests).
void clearStoreNotices();

class SettingsStore {
public:
    /// File name of the store inside its folder.
    static constexpr const char* fileName = "settings.store";
    /// Suffixes of the files beside the store: its previous good copy and its lock.
    static constexpr const char* previousSuffix = ".prev";
    static constexpr const char* lockSuffix = ".lock";
    /// The largest store file read: far more than any player's progress (a few KiB), and a file
    /// of any size in its place is not read whole.
    static constexpr size_t largestFile = size_t{16} << 20;

    /// The points of a flush where a test may hold the writer (stepHook).
    enum class Step {
        Locked,           ///< the lock is held, nothing written yet
        TemporaryWritten, ///< the new file is complete and synced under its temporary name
        PreviousKept,     ///< the file about to be replaced is the previous copy now
        Replaced,         ///< the new file is the store; the folder is not synced yet
    };

    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Loads the store at `path` and writes there from now on. Values held in memory before
    /// (flushed or not) are replaced by the file's. A missing file is an empty store; a file
    /// that cannot be read or parsed is kept aside and the previous copy loaded (one log line,
    /// and the RestoredFromPrevious notice), else the store starts empty.
    void open(const std::string& path);
    /// open(folder + "/settings.store"). The folder is created by the first flush if missing.
    void openInFolder(const std::string& folder);
    /// Path of the store file; empty until opened (then the store is memory-only).
    const std::string& path() const { return path_; }
    /// True when the last open() loaded the previous copy because the store file was damaged.
    bool restoredFromPrevious() const { return restoredFromPrevious_; }
    /// True when the last open() found the store file or its previous copy there but neither
    /// readable, and started empty (the StartedAfresh notice).
    bool startedAfresh() const { return startedAfresh_; }

    /// The stored value, or `fallback` when the key is missing or holds another type.
    bool getBool(const std::string& key, bool fallback) const;
    int32_t getInt(const std::string& key, int32_t fallback) const;
    std::string getString(const std::string& key, const std::string& fallback) const;

    /// Replaces the key's value (and its type). Durable after the next successful flush.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int32_t value);
    void setString(const std::string& key, const std::string& value);

    /// Writes the changed keys to the file durably, over what other processes wrote there
    /// meanwhile (whose keys then show in contents()). False when it could not (logged once per
    /// kind of failure, and the CannotWrite notice); the values stay in memory and a later
    /// flush tries again. Nothing changed since the last successful flush or open: true,
    /// without touching any file.
    bool flush();
    /// True when values changed since the last successful flush or open, or when the open
    /// loaded the previous copy and the store file is still to be written again.
    bool isDirty() const { return !changed_.empty() || rewritePending_; }

    /// Every key with its typed value, in key order (the simulator dumps it).
    const std::map<std::string, SettingsValue>& contents() const { return values_; }

    /// Replaces the file-system calls (fault-injection tests).
    void setFileSystemCalls(const FileSystemCalls& calls) { fs_ = calls; }
    /// How a key this store changed meets the value another process flushed for it meanwhile:
    /// answers the value to write. Empty (the default): this store's value wins.
    using MergeRule = std::function<SettingsValue(const std::string& key, const SettingsValue& mine,
                                                  const SettingsValue& onDisk)>;
    void setMergeRule(MergeRule rule) { mergeRule_ = std::move(rule); }
    /// Called at each step of a flush (tests hold a writer there). Empty: none.
    void setStepHook(std::function<void(Step)> hook) { stepHook_ = std::move(hook); }
    /// How long a flush or open waits for another process's lock before going on without it.
    void setLockWaitMicroseconds(long microseconds) { lockWaitMicroseconds_ = microseconds; }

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
        KeepAside,
        KeepPrevious,
        RenamePrevious,
    };
    // What reading one of the store's files found.
    enum class ReadOutcome { Good, Missing, Damaged };

    ReadOutcome readValues(const std::string& file, std::map<std::string, SettingsValue>& values,
                           std::string& bytes, std::string& reason, bool& regularFile);
    FileReadStatus readFile(const std::string& file, std::string& bytes, int& error);
    bool keepAside(const std::string& file, std::string& asideName, int& error);
    bool mergeWithDisk(std::map<std::string, SettingsValue>& merged, std::string& onDisk, ReadOutcome& main);
    int lockFolder(bool createFolder, bool& refused);
    void unlockFolder(int fd);
    void removeOrphanedTemporaries();
    bool writeTemporary(const std::string& bytes, std::string& temporary, Failure& failure, int& error);
    bool keepPrevious(const std::string& oldBytes);
    bool syncFolder();
    std::string temporaryName() const;
    void reportFailure(Failure failure, int error);
    void step(Step reached) {
        if (stepHook_) stepHook_(reached);
    }
    void set(const std::string& key, SettingsValue value);

    FileSystemCalls fs_;
    std::string path_;
    std::map<std::string, SettingsValue> values_;
    // Keys set since the last successful flush or open: what this store lays over the file.
    std::set<std::string> changed_;
    // A bad file we could not move aside yet: it must not be replaced before it is.
    bool asidePending_ = false;
    // Loaded from the previous copy: the store file is to be written again. (Only the keys set
    // since go over a store file another process wrote meanwhile.)
    bool rewritePending_ = false;
    bool restoredFromPrevious_ = false;
    bool startedAfresh_ = false;
    bool lockTroubleSaid_ = false;
    std::set<Failure> reported_;
    std::function<void(Step)> stepHook_;
    MergeRule mergeRule_;
    long lockWaitMicroseconds_ = 5000000;
};

/// The engine's one shared store (memory-only until pointed at a folder with openInFolder).
SettingsStore& settingsStore();

} // namespace engine

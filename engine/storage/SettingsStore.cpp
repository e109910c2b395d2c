#include "engine/storage/SettingsStore.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

// File layout, all integers little-endian:
//   "NBSTORE1"                      magic and format version
//   u32 record count
//   records, in key order:          u8 type ('b', 'i', 't'), u32 key length, key bytes, then
//                                   'b': u8 0/1   'i': u32 two's complement   't': u32 length, bytes
//   u32 CRC-32 of every byte before it
// Lengths make any byte legal in keys and texts; the checksum and the exact-length rule catch
// truncation and garbling.
namespace {

constexpr char magic[] = "NBSTORE1";
constexpr size_t magicSize = sizeof magic - 1;
constexpr size_t crcSize = 4;
constexpr int maxAsideAttempts = 10000;
constexpr long maxLockPause = 10000; // microseconds between two looks at a held lock

uint32_t crc32(const char* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putText(std::string& out, const std::string& text) {
    putU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

// Reads from a byte range; every read fails (and stays failed) past the end.
class Reader {
public:
    Reader(const std::string& bytes, size_t begin, size_t end) : bytes_(bytes), at_(begin), end_(end) {}
    bool u8(uint8_t& value) {
        if (end_ - at_ < 1) return false;
        value = static_cast<uint8_t>(bytes_[at_++]);
        return true;
    }
    bool u32(uint32_t& value) {
        if (end_ - at_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool text(std::string& value) {
        uint32_t size = 0;
        if (!u32(size) || end_ - at_ < size) return false;
        value.assign(bytes_, at_, size);
        at_ += size;
        return true;
    }
    bool atEnd() const { return at_ == end_; }

private:
    const std::string& bytes_;
    size_t at_;
    size_t end_;
};

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkdir -p; answers 0 or an errno.
int createFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    std::string parent = folderOf(folder);
    if (parent != folder && parent != "." && parent != "/") {
        int error = createFolders(parent);
        if (error != 0) return error;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    return 0;
}

// The errors of a file system that has no hard links (or not across these names).
bool linksUnsupported(int error) {
    return error == EPERM || error == ENOSYS || error == EXDEV || error == EMLINK || error == ENOTSUP ||
           error == EOPNOTSUPP;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

const char* failureStep(int index) {
    static const char* const steps[] = {"find a folder for",
                                        "create the folder of",
                                        "create a temporary file for",
                                        "write",
                                        "sync",
                                        "close",
                                        "rename the new file over",
                                        "sync the folder of",
                                        "keep aside the unreadable",
                                        "keep the previous copy of",
                                        "rename the previous copy beside"};
    return steps[index];
}

} // namespace

namespace {

struct NoticeBoard {
    std::mutex mutex;
    std::vector<StoreNotice> pending;
    std::set<StoreNotice> posted;
    std::atomic<bool> anyPending{false}; // the game asks every frame: no lock for "nothing"
};

NoticeBoard& noticeBoard() {
    // Never destroyed: a store may fail a flush while statics go away at exit.
    static NoticeBoard* board = new NoticeBoard();
    return *board;
}

} // namespace

void postStoreNotice(StoreNotice notice) {
    NoticeBoard& board = noticeBoard();
    std::lock_guard<std::mutex> hold(board.mutex);
    if (board.posted.insert(notice).second) board.pending.push_back(notice);
    board.anyPending = !board.pending.empty();
}

bool takeStoreNotice(StoreNotice& notice) {
    NoticeBoard& board = noticeBoard();
    if (!board.anyPending.load()) return false;
    std::lock_guard<std::mutex> hold(board.mutex);
    if (board.pending.empty()) return false;
    notice = board.pending.front();
    board.pending.erase(board.pending.begin());
    board.anyPending = !board.pending.empty();
    return true;
}

void clearStoreNotices() {
    NoticeBoard& board = noticeBoard();
    std::lock_guard<std::mutex> hold(board.mutex);
    board.pending.clear();
    board.posted.clear();
    board.anyPending = false;
}

const char* settingsTypeName(const SettingsValue& value) {
    switch (value.index()) {
    case 0:
        return "bool";
    case 1:
        return "int";
    default:
        return "text";
    }
}

FileSystemCalls FileSystemCalls::system() {
    FileSystemCalls calls{};
    calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.read = ::read;
    calls.write = ::write;
    calls.fsync = ::fsync;
    calls.close = ::close;
    calls.rename = ::rename;
    calls.link = ::link;
    calls.unlink = ::unlink;
    calls.lock = ::flock;
    calls.fstat = ::fstat;
    return calls;
}

SettingsStore::SettingsStore() : fs_(FileSystemCalls::system()) {}

std::string SettingsStore::encode(const std::map<std::string, SettingsValue>& values) {
    std::string out(magic, magicSize);
    putU32(out, static_cast<uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        if (const bool* flag = std::get_if<bool>(&value)) {
            out.push_back('b');
            putText(out, key);
            out.push_back(*flag ? 1 : 0);
        } else if (const int32_t* number = std::get_if<int32_t>(&value)) {
            out.push_back('i');
            putText(out, key);
            putU32(out, static_cast<uint32_t>(*number));
        } else {
            out.push_back('t');
            putText(out, key);
            putText(out, std::get<std::string>(value));
        }
    }
    putU32(out, crc32(out.data(), out.size()));
    return out;
}

bool SettingsStore::decode(const std::string& bytes, std::map<std::string, SettingsValue>& values,
                           const char*& reason) {
    values.clear();
    if (bytes.empty()) {
        reason = "empty file";
        return false;
    }
    if (bytes.size() < magicSize + 4 + crcSize || bytes.compare(0, magicSize, magic) != 0) {
        reason = "not a settings store";
        return false;
    }
    size_t bodyEnd = bytes.size() - crcSize;
    uint32_t stored = 0;
    Reader(bytes, bodyEnd, bytes.size()).u32(stored);
    if (stored != crc32(bytes.data(), bodyEnd)) {
        reason = "checksum mismatch (truncated or garbled)";
        return false;
    }
    Reader in(bytes, magicSize, bodyEnd);
    uint32_t count = 0;
    in.u32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        std::string key;
        if (!in.u8(type) || !in.text(key)) {
            reason = "record cut short";
            return false;
        }
        SettingsValue value;
        bool ok = false;
        if (type == 'b') {
            uint8_t flag = 0;
            ok = in.u8(flag) && flag <= 1;
            value = flag == 1;
        } else if (type == 'i') {
            uint32_t number = 0;
            ok = in.u32(number);
            value = static_cast<int32_t>(number);
        } else if (type == 't') {
            std::string text;
            ok = in.text(text);
            value = std::move(text);
        }
        if (!ok) {
            reason = "bad record";
            return false;
        }
        if (!values.emplace(std::move(key), std::move(value)).second) {
            reason = "repeated key";
            return false;
        }
    }
    if (!in.atEnd()) {
        reason = "bytes after the last record";
        return false;
    }
    return true;
}

void SettingsStore::openInFolder(const std::string& folder) {
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.back() != '/') base += '/';
    open(base + fileName);
}

SettingsStore::ReadOutcome SettingsStore::readValues(const std::string& file,
                                                     std::map<std::string, SettingsValue>& values,
                                                     std::string& bytes, std::string& reason,
                                                     bool& regularFile) {
    bytes.clear();
    values.clear();
    regularFile = false;
    int error = 0;
    const FileReadStatus read = readFile(file, bytes, error);
    if (read == FileReadStatus::Missing) return ReadOutcome::Missing;
    if (read != FileReadStatus::Read) {
        reason = describeFileRead(read, error, largestFile);
        // A file too large is a regular one, kept aside like any damaged file.
        regularFile = read == FileReadStatus::TooLarge;
        return ReadOutcome::Damaged;
    }
    regularFile = true;
    const char* why = nullptr;
    if (decode(bytes, values, why)) return ReadOutcome::Good;
    values.clear();
    reason = why;
    return ReadOutcome::Damaged;
}

void SettingsStore::open(const std::string& path) {
    path_ = path;
    values_.clear();
    changed_.clear();
    asidePending_ = false;
    rewritePending_ = false;
    restoredFromPrevious_ = false;
    startedAfresh_ = false;
    reported_.clear();
    if (path_.empty()) return; // memory only

    bool refused = false;
    const int lock = lockFolder(false, refused);
    // Held by us, every temporary file in the folder is a dead writer's.
    if (lock >= 0 && !refused) removeOrphanedTemporaries();

    std::string bytes, reason;
    bool regular = false;
    const ReadOutcome main = readValues(path_, values_, bytes, reason, regular);
    if (main == ReadOutcome::Good) {
        unlockFolder(lock);
        return;
    }
    std::string aside; // what became of the damaged file, for the log line
    if (main == ReadOutcome::Damaged) {
        std::string asideName;
        int asideError = 0;
        if (keepAside(path_, asideName, asideError)) {
            aside = "kept aside as " + asideName;
        } else {
            asidePending_ = true;
            aside = std::string("could not be kept aside (") + std::strerror(asideError) +
                    "; it will not be replaced until it is)";
        }
    }

    // The store file is damaged or gone: its previous copy is the last good state.
    const std::string previous = path_ + previousSuffix;
    std::string previousReason;
    const ReadOutcome earlier = readValues(previous, values_, bytes, previousReason, regular);
    if (earlier == ReadOutcome::Good) {
        restoredFromPrevious_ = true;
        // The next flush writes the store file again, even with nothing changed by then.
        rewritePending_ = true;
        if (main == ReadOutcome::Damaged)
            logAt(LogLevel::Warning,
                  "settings store %s is unreadable (%s); %s, restored the last good copy %s", path_.c_str(),
                  reason.c_str(), aside.c_str(), previous.c_str());
        else
            logAt(LogLevel::Warning, "settings store %s is missing; restored the last good copy %s",
                  path_.c_str(), previous.c_str());
        postStoreNotice(StoreNotice::RestoredFromPrevious);
    } else if (main == ReadOutcome::Damaged) {
        std::string previousNote;
        if (earlier == ReadOutcome::Damaged) {
            // Kept too, never deleted; the next flush makes a new previous copy.
            std::string asideName;
            int asideError = 0;
            previousNote = " (the previous copy is unreadable too: " + previousReason;
            if (regular && keepAside(previous, asideName, asideError))
                previousNote += "; kept aside as " + asideName;
            previousNote += ")";
        }
        logAt(LogLevel::Warning, "settings store %s is unreadable (%s); %s, starting empty%s", path_.c_str(),
              reason.c_str(), aside.c_str(), previousNote.c_str());
    } else if (earlier == ReadOutcome::Damaged) {
        logAt(LogLevel::Warning,
              "settings store %s is missing and its previous copy %s is unreadable (%s); starting empty",
              path_.c_str(), previous.c_str(), previousReason.c_str());
    }
    // Something was there, and nothing of it could be read: the player is told, once.
    if (earlier != ReadOutcome::Good && (main == ReadOutcome::Damaged || earlier == ReadOutcome::Damaged)) {
        startedAfresh_ = true;
        postStoreNotice(StoreNotice::StartedAfresh);
    }
    unlockFolder(lock);
}

// A regular file of a sane size only: a link to a device, a FIFO or a huge file in the store's
// place reads as damaged at once (and is kept aside) instead of hanging or exhausting memory.
// A link to a regular file is followed: a player may keep the store elsewhere.
FileReadStatus SettingsStore::readFile(const std::string& file, std::string& bytes, int& error) {
    FileReadCalls calls{};
    calls.open = fs_.open;
    calls.read = fs_.read;
    calls.fstat = fs_.fstat;
    calls.close = fs_.close;
    FileReadOptions options;
    options.calls = &calls;
    return readFileLimited(file, largestFile, bytes, error, options);
}

// Moves an unreadable file to the first free "<file>.corrupt-<n>". A hard link refuses to
// overwrite, so an earlier kept file is never lost; where links are not supported we check
// for the name first and rename.
bool SettingsStore::keepAside(const std::string& file, std::string& asideName, int& error) {
    bool useLinks = true;
    for (int n = 1; n <= maxAsideAttempts; ++n) {
        asideName = file + ".corrupt-" + std::to_string(n);
        if (useLinks) {
            if (fs_.link(file.c_str(), asideName.c_str()) == 0) {
                // Should the unlink fail, the flush's rename replaces the original; the copy stays.
                fs_.unlink(file.c_str());
                return true;
            }
            if (errno == EEXIST) continue;
            if (!linksUnsupported(errno)) {
                error = errno;
                return false;
            }
            useLinks = false;
        }
        if (exists(asideName)) continue;
        if (fs_.rename(file.c_str(), asideName.c_str()) == 0) return true;
        error = errno;
        return false;
    }
    error = EEXIST;
    return false;
}

// Opens and locks "<store>.lock"; answers its descriptor, or -1 with no lock file. `refused`
// tells that the descriptor is open but not locked (another process held it too long, or the
// file system has no locks): the store goes on without it, as renames keep the file whole.
int SettingsStore::lockFolder(bool createFolder, bool& refused) {
    refused = false;
    const std::string lockPath = path_ + lockSuffix;
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW; // a lock, not a link to follow
    int fd = fs_.open(lockPath.c_str(), flags, 0600);
    if (fd < 0 && errno == ENOENT && createFolder) {
        if (createFolders(folderOf(path_)) == 0) fd = fs_.open(lockPath.c_str(), flags, 0600);
    }
    // No lock file (a read-only folder, say): nobody can write there either.
    if (fd < 0) return -1;
    long waited = 0;
    long pause = 500;
    for (;;) {
        if (fs_.lock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockTroubleSaid_ = false;
            return fd;
        }
        if (errno == EINTR) continue;
        // Said once until the lock is had again, not at every flush of a long stall.
        if (errno != EWOULDBLOCK) {
            if (!lockTroubleSaid_)
                logAt(LogLevel::Warning, "settings store %s: cannot lock it (%s); going on without the lock",
                      path_.c_str(), std::strerror(errno));
            lockTroubleSaid_ = true;
            break;
        }
        if (waited >= lockWaitMicroseconds_) {
            if (!lockTroubleSaid_)
                logAt(LogLevel::Warning,
                      "settings store %s: another process has held its lock for %.1f s; going on without it",
                      path_.c_str(), static_cast<double>(waited) / 1e6);
            lockTroubleSaid_ = true;
            break;
        }
        ::usleep(static_cast<useconds_t>(pause));
        waited += pause;
        pause = pause * 2 > maxLockPause ? maxLockPause : pause * 2;
    }
    refused = true;
    return fd;
}

void SettingsStore::unlockFolder(int fd) {
    if (fd < 0) return;
    // Closing the descriptor releases the lock.
    fs_.close(fd);
}

// "<store>.tmp-<pid>-<n>" names are only ever written under the lock, so once we hold it any
// left in the folder belong to a writer that died mid-flush. (".tmp" is an older build's.)
void SettingsStore::removeOrphanedTemporaries() {
    const size_t slash = path_.find_last_of('/');
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    sweepTemporaryFiles(folderOf(path_), base, true, fs_.unlink);
}

// Unique among this process's stores and threads; O_EXCL settles any clash with another's.
std::string SettingsStore::temporaryName() const {
    static std::atomic<unsigned> serial{0};
    return path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
}

bool SettingsStore::flush() {
    if (path_.empty()) {
        reportFailure(Failure::NoFile, 0);
        return false;
    }
    // The file already holds exactly this state: a durable write would only cost two syncs on
    // the main thread (every unchanged setting the game saves again).
    if (changed_.empty() && !rewritePending_) return true;

    bool refused = false;
    const int lock = lockFolder(true, refused);
    struct Unlock {
        SettingsStore& store;
        int fd;
        ~Unlock() { store.unlockFolder(fd); }
    } unlock{*this, lock};
    step(Step::Locked);

    if (asidePending_) {
        std::string asideName;
        int error = 0;
        if (!keepAside(path_, asideName, error)) {
            reportFailure(Failure::KeepAside, error);
            return false;
        }
        asidePending_ = false;
        logAt(LogLevel::Warning, "settings store %s: unreadable file now kept aside as %s", path_.c_str(),
              asideName.c_str());
    }

    // What another process wrote since we read the file stays; our changed keys go over it.
    std::map<std::string, SettingsValue> merged;
    std::string onDisk;
    ReadOutcome main = ReadOutcome::Missing;
    if (!mergeWithDisk(merged, onDisk, main)) return false;

    std::string temporary;
    Failure failure = Failure::Write;
    int error = 0;
    if (!writeTemporary(encode(merged), temporary, failure, error)) {
        reportFailure(failure, error);
        return false;
    }
    step(Step::TemporaryWritten);
    if (main == ReadOutcome::Good && !keepPrevious(onDisk)) {
        fs_.unlink(temporary.c_str());
        return false;
    }
    step(Step::PreviousKept);
    if (fs_.rename(temporary.c_str(), path_.c_str()) != 0) {
        error = errno;
        fs_.unlink(temporary.c_str());
        reportFailure(Failure::Rename, error);
        return false;
    }
    values_ = std::move(merged);
    step(Step::Replaced);
    if (!syncFolder()) return false;
    changed_.clear();
    rewritePending_ = false;
    reported_.clear();
    return true;
}

// The file as it is now, with this store's changed keys written over it (by the merge rule where
// both sides hold one): what the next generation holds. False when a file found damaged could
// not be set aside.
bool SettingsStore::mergeWithDisk(std::map<std::string, SettingsValue>& merged, std::string& onDisk,
                                  ReadOutcome& main) {
    std::string reason;
    bool regular = false;
    main = readValues(path_, merged, onDisk, reason, regular);
    if (main == ReadOutcome::Damaged && regular) {
        // Damaged since we opened it: kept like any bad file, and its previous copy stands in.
        std::string asideName;
        int error = 0;
        if (!keepAside(path_, asideName, error)) {
            reportFailure(Failure::KeepAside, error);
            return false;
        }
        logAt(LogLevel::Warning, "settings store %s became unreadable (%s); kept aside as %s", path_.c_str(),
              reason.c_str(), asideName.c_str());
        main = ReadOutcome::Missing;
    }
    // Nothing readable on disk (gone, or a directory or link loop in its place, which the rename
    // below refuses or replaces): what this store holds is the best there is.
    if (main != ReadOutcome::Good) merged = values_;
    for (const std::string& key : changed_) {
        const SettingsValue& mine = values_.at(key);
        auto theirs = merged.find(key);
        if (theirs == merged.end())
            merged.emplace(key, mine);
        else if (mergeRule_ && main == ReadOutcome::Good)
            theirs->second = mergeRule_(key, mine, theirs->second);
        else
            theirs->second = mine;
    }
    return true;
}

// Writes bytes to a new temporary file beside the store and syncs it; `temporary` is its name.
bool SettingsStore::writeTemporary(const std::string& bytes, std::string& temporary, Failure& failure,
                                   int& error) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName();
        fd = fs_.open(temporary.c_str(), flags, 0600);
        if (fd < 0 && errno == ENOENT) {
            int made = createFolders(folderOf(path_));
            if (made != 0) {
                failure = Failure::CreateFolder;
                error = made;
                return false;
            }
            fd = fs_.open(temporary.c_str(), flags, 0600);
        }
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) {
        failure = Failure::OpenTemporary;
        error = errno;
        return false;
    }
    auto abandon = [&](Failure what, int why, bool closeFirst) {
        if (closeFirst) fs_.close(fd);
        fs_.unlink(temporary.c_str());
        failure = what;
        error = why;
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = fs_.write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return abandon(Failure::Write, wrote < 0 ? errno : EIO, true);
        done += static_cast<size_t>(wrote);
    }
    if (fs_.fsync(fd) != 0) return abandon(Failure::Sync, errno, true);
    if (fs_.close(fd) != 0) return abandon(Failure::Close, errno, false);
    return true;
}

// Makes the store file about to be replaced "<store>.prev": a second name for it (a hard link
// under a temporary name, renamed into place), or a synced copy of its bytes where the file
// system has no links. The store file itself is never missing meanwhile.
bool SettingsStore::keepPrevious(const std::string& oldBytes) {
    const std::string previous = path_ + previousSuffix;
    std::string temporary;
    bool linked = false;
    for (unsigned attempt = 0; attempt < 100 && !linked; ++attempt) {
        temporary = temporaryName();
        if (fs_.link(path_.c_str(), temporary.c_str()) == 0) {
            linked = true;
        } else if (errno != EEXIST) {
            if (!linksUnsupported(errno)) {
                reportFailure(Failure::KeepPrevious, errno);
                return false;
            }
            break;
        }
    }
    if (!linked) {
        Failure failure = Failure::Write;
        int error = 0;
        if (!writeTemporary(oldBytes, temporary, failure, error)) {
            reportFailure(failure, error);
            return false;
        }
    }
    if (fs_.rename(temporary.c_str(), previous.c_str()) != 0) {
        const int error = errno;
        fs_.unlink(temporary.c_str());
        reportFailure(Failure::RenamePrevious, error);
        return false;
    }
    return true;
}

// The renames are only durable once the folder entry is on disk.
bool SettingsStore::syncFolder() {
    int folder = fs_.open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folder < 0) {
        reportFailure(Failure::SyncFolder, errno);
        return false;
    }
    // Some file systems cannot sync a folder at all (EINVAL); nothing more can be done there.
    bool synced = fs_.fsync(folder) == 0 || errno == EINVAL;
    int syncError = errno;
    fs_.close(folder);
    if (!synced) {
        reportFailure(Failure::SyncFolder, syncError);
        return false;
    }
    return true;
}

void SettingsStore::reportFailure(Failure failure, int error) {
    if (failure != Failure::NoFile) postStoreNotice(StoreNotice::CannotWrite);
    if (!reported_.insert(failure).second) return; // said once already; don't spam every flush
    if (failure == Failure::NoFile) {
        logAt(LogLevel::Warning, "settings store has no folder; values are kept in memory only");
        return;
    }
    logAt(LogLevel::Warning, "settings store: cannot %s %s: %s; values are kept in memory",
          failureStep(static_cast<int>(failure)), path_.c_str(), std::strerror(error));
}

bool SettingsStore::getBool(const std::string& key, bool fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    const bool* value = std::get_if<bool>(&found->second);
    return value ? *value : fallback;
}

int32_t SettingsStore::getInt(const std::string& key, int32_t fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    const int32_t* value = std::get_if<int32_t>(&found->second);
    return value ? *value : fallback;
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    const std::string* value = std::get_if<std::string>(&found->second);
    return value ? *value : fallback;
}

void SettingsStore::set(const std::string& key, SettingsValue value) {
    auto found = values_.find(key);
    if (found != values_.end() && found->second == value) return;
    values_[key] = std::move(value);
    changed_.insert(key);
}

void SettingsStore::setBool(const std::string& key, bool value) {
    set(key, value);
}
void SettingsStore::setInt(const std::string& key, int32_t value) {
    set(key, value);
}
void SettingsStore::setString(const std::string& key, const std::string& value) {
    set(key, value);
}

SettingsStore& settingsStore() {
    // Never destroyed: it may be used by anything running at exit, in any order.
    static SettingsStore* store = new SettingsStore();
    return *store;
}

} // namespace engine

/*
 * Finds assets by name under a root and its search folders, reads files up to a size limit, and
 * replaces files through a temporary file and a rename. getContents turns a name into a path and
 * hands it to readFile, which wraps readFileLimited and folds its outcomes into a value or
 * nothing. writeFileAtomically and sweepTemporaryFiles depend on each other: they share the
 * temporary name format, and the writesInFlight count tells the sweep whether this process is
 * mid-write. The record of missing assets is separate and guarded by its own mutex.
 */
#include "engine/core/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

#ifndef NUMBREL_DEFAULT_ASSET_DIR
// Used when the build defines no folder; being relative, it is resolved against the working
// directory.
#define NUMBREL_DEFAULT_ASSET_DIR "assets"
#endif

namespace engine {
namespace {

// stat follows links, so a link to a regular file counts, while a folder or a broken link does
// not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Asset names come from our own code and data; refuse any that climb out of the folders.
bool isSafeName(const std::string& name) {
    // A NUL inside the name would end the C string given to the system early, so the path opened
    // would differ from the name checked here.
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Compares whole parts between slashes: "a/../b" is refused, while "a..b" is a single part and
    // passes.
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

// Guards both the set of names and the count below.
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
    // A variable that is set but empty counts as unset.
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
    // An absolute name skips the root and the search folders; it either is a regular file itself
    // or gives an empty answer.
    if (!name.empty() && name[0] == '/') return isRegularFile(name) ? name : std::string();
    if (!isSafeName(name)) return {};
    // One buffer for every candidate: sounds are looked up each time they play.
    size_t longestFolder = 0;
    for (const auto& folder : searchPaths_)
        longestFolder = std::max(longestFolder, folder.size());
    std::string candidate;
    // The 2 is for the slashes: root "assets", longest folder "fonts" and name "a.png" need 6 + 5
    // + 5 + 2 = 18 characters, the length of "assets/fonts/a.png".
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
    // A file over the limit gives nothing, just as a missing one does.
    return readFile(path, kLargestAssetFile);
}

FileReadCalls FileReadCalls::system() {
    FileReadCalls calls{};
    // Wrapped in a lambda because open is variadic and does not convert to a pointer taking
    // exactly three arguments.
    calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.read = ::read;
    calls.fstat = ::fstat;
    calls.close = ::close;
    return calls;
}

FileReadStatus readFileLimited(const std::string& path, size_t maxBytes, std::string& bytes, int& error,
                               const FileReadOptions& options) {
    static const FileReadCalls systemCalls = FileReadCalls::system();
    const FileReadCalls& fs = options.calls ? *options.calls : systemCalls;
    // Cleared first, and again on failures during reading, so bytes holds data only when the
    // status is Read.
    bytes.clear();
    error = 0;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs
    // started by exec.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (!options.followLinks) flags |= O_NOFOLLOW;
    const int fd = fs.open(path.c_str(), flags, 0);
    if (fd < 0) {
        error = errno;
        if (error == ENOENT || error == ENOTDIR) return FileReadStatus::Missing;
        // With O_NOFOLLOW this is how open reports a link as the file itself; when links are
        // followed it means too many of them, which is a plain failure.
        if (error == ELOOP && !options.followLinks) return FileReadStatus::NotAFile;
        if (error == ENXIO) return FileReadStatus::NotAFile; // a socket
        return FileReadStatus::Failed;
    }
    // Closes the descriptor on every return below.
    struct Close {
        const FileReadCalls& fs;
        int fd;
        ~Close() { fs.close(fd); }
    } closing{fs, fd};
    struct stat info {};
    if (fs.fstat(fd, &info) != 0) {
        error = errno;
        return FileReadStatus::Failed;
    }
    const bool regular = S_ISREG(info.st_mode);
    const bool stream = S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    if (!regular && !(options.streams && stream)) return FileReadStatus::NotAFile;
    // Refuses by the reported size before reading anything. A size of 0 is not trusted as the end
    // of the matter: the loop below still reads and applies the limit.
    if (regular && info.st_size > 0 && static_cast<unsigned long long>(info.st_size) > maxBytes)
        return FileReadStatus::TooLarge;
    if (stream) {
        // Opened without blocking only so the open could not wait for a writer; reads wait.
        const int now = ::fcntl(fd, F_GETFL);
        if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    // One buffer of the right size for a regular file; it may grow or shrink meanwhile, and a
    // stream has no size: read to the end, one byte past the limit at most.
    if (regular && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[16384];
    for (;;) {
        // One byte more than still fits, so overflow shows itself: with maxBytes 100 and an empty
        // buffer up to 101 bytes are asked for, and with 100 already read one more is tried, where
        // 0 means the file fits exactly. The min keeps the subtraction from wrapping.
        const size_t room = maxBytes - std::min(bytes.size(), maxBytes) + 1;
        const ssize_t got = fs.read(fd, chunk, std::min(sizeof chunk, room));
        // A signal interrupted the read before any data came; nothing is lost by asking again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            bytes.clear();
            return FileReadStatus::Failed;
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
        if (bytes.size() > maxBytes) {
            bytes.clear();
            bytes.shrink_to_fit();
            return FileReadStatus::TooLarge;
        }
    }
    return FileReadStatus::Read;
}

std::string describeFileRead(FileReadStatus status, int error, size_t maxBytes) {
    switch (status) {
    case FileReadStatus::Read:
        return "read";
    case FileReadStatus::Missing:
        return "missing";
    case FileReadStatus::NotAFile:
        return "not a regular file";
    case FileReadStatus::TooLarge:
        // The shift rounds down: 64 << 20 reads as "64 MiB", and 1536 bytes as "1 KiB".
        if (maxBytes >= (size_t{1} << 20)) return "larger than " + std::to_string(maxBytes >> 20) + " MiB";
        if (maxBytes >= 1024) return "larger than " + std::to_string(maxBytes >> 10) + " KiB";
        return "larger than " + std::to_string(maxBytes) + " bytes";
    case FileReadStatus::Failed:
        break;
    }
    return std::strerror(error);
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes) {
    std::string bytes;
    int error = 0;
    if (readFileLimited(path, maxBytes, bytes, error) != FileReadStatus::Read) return std::nullopt;
    return bytes;
}

namespace {
// Writes of this process in flight: a temporary file of our own process id is only a live
// writer's while one is (the browser's every page, and a reused id, have the same id as ours).
std::atomic<int> writesInFlight{0};
} // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    // Together with the process id this gives each call its own temporary name, also when several
    // threads write the same path.
    static std::atomic<unsigned> counter{0};
    // Counts this write from before its temporary file exists until after it is renamed or
    // removed, on every return path, so a sweep in this process does not take the file for a
    // leftover.
    struct InFlight {
        InFlight() { ++writesInFlight; }
        ~InFlight() { --writesInFlight; }
    } inFlight;
    const size_t slash = path.find_last_of('/');
    // The folder to sync at the end: "save.dat" gives ".", "/save.dat" gives "/", and
    // "data/save.dat" gives "data".
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const std::string temporary =
        path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // O_EXCL makes the open fail if the name already exists, so another writer's file is never
    // overwritten.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool ok = true;
    // write may take only part of the data, so each pass goes on from done. Empty bytes skip the
    // loop and leave an empty file.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on incomplete contents.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    // The temporary file is in the same folder as path, so the rename stays on one file system and
    // replaces the old file in a single step.
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself must survive a power cut: sync the folder's entry too.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open or sync the folder does not change the
    // answer.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace {

// "<pid>-<n>" of a temporary name: the writer's process id, or 0 when the rest is not that.
long writerOf(const std::string& rest) {
    // "123-4" gives 123; an empty rest, "-4" and "12a-4" give 0, which writerRuns takes as no
    // writer. What follows the dash is not checked.
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10) return 0;
    long pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

bool writerRuns(long pid) {
    if (pid <= 0) return false;
    // Our own id always belongs to a running process, so only the count can say whether a write is
    // under way.
    if (pid == static_cast<long>(::getpid())) return writesInFlight.load() > 0;
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does,
    // but may not be signalled by us.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

int sweepTemporaryFiles(const std::string& folder, const std::string& stem, bool liveWriters,
                        int (*unlinkCall)(const char*)) {
    const bool anyName = !stem.empty() && stem.back() == '*';
    const std::string prefix = anyName ? stem.substr(0, stem.size() - 1) : stem;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> orphans;
    // Names are collected first and removed after the folder is closed, so the listing is not
    // changed while it is being read.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest; // what follows ".tmp-"
        if (anyName) {
            // The search starts after the prefix: for "save*", the name "save1.dat.tmp-321-0"
            // leaves "321-0", the 5 being the length of ".tmp-".
            const size_t at = name.find(".tmp-", prefix.size());
            if (at == std::string::npos) continue;
            rest = name.substr(at + 5);
        } else if (name == prefix + ".tmp") {
            // With no process id to ask about, such a file is swept even when liveWriters is
            // false.
            rest.clear(); // an older build's single temporary name
        } else if (name.compare(prefix.size(), 5, ".tmp-") == 0) {
            // The name is known to start with prefix, so this position is within it.
            rest = name.substr(prefix.size() + 5);
        } else {
            continue;
        }
        if (!liveWriters && writerRuns(writerOf(rest))) continue;
        orphans.push_back(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : orphans) {
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
        // Only successful removals count; a file that has already gone adds nothing.
        if ((unlinkCall ? unlinkCall(path.c_str()) : ::unlink(path.c_str())) == 0) ++removed;
    }
    return removed;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writablePath_ = folder;
}

void reportMissingAsset(const char* kind, const std::string& name) {
    std::lock_guard<std::mutex> lock(missingMutex);
    ++missingCount;
    // The key includes the kind, so three misses of one texture count 3 but log once, while the
    // same name missed as another kind logs again.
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
    // Forgetting the names also lets each one be logged afresh.
    missingNames.clear();
}

} // namespace engine

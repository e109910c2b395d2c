#include "engine/storage/SettingsStore.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
                                        "keep aside the unreadable"};
    return steps[index];
}

} // namespace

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

void SettingsStore::open(const std::string& path) {
    path_ = path;
    values_.clear();
    dirty_ = false;
    asidePending_ = false;
    reported_.clear();

    std::string bytes;
    int readError = 0;
    const char* reason = nullptr;
    if (readFile(bytes, readError)) {
        if (decode(bytes, values_, reason)) return;
        values_.clear();
    } else if (readError == ENOENT || readError == ENOTDIR) {
        return; // nothing stored yet (a folder that cannot exist shows up at the first flush)
    } else {
        reason = std::strerror(readError);
    }

    std::string asideName;
    int asideError = 0;
    if (keepAside(asideName, asideError)) {
        logAt(LogLevel::Warning, "settings store %s is unreadable (%s); kept aside as %s, starting empty",
              path_.c_str(), reason, asideName.c_str());
    } else {
        asidePending_ = true;
        logAt(LogLevel::Warning,
              "settings store %s is unreadable (%s) and could not be kept aside (%s); starting empty, "
              "it will not be replaced until it is kept aside",
              path_.c_str(), reason, std::strerror(asideError));
    }
}

bool SettingsStore::readFile(std::string& bytes, int& error) {
    int fd = fs_.open(path_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return false;
    }
    char buffer[16384];
    for (;;) {
        ssize_t got = fs_.read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            fs_.close(fd);
            return false;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    fs_.close(fd);
    return true;
}

// Moves the unreadable file to the first free "<path>.corrupt-<n>". A hard link refuses to
// overwrite, so an earlier kept file is never lost; where links are not supported we check
// for the name first and rename.
bool SettingsStore::keepAside(std::string& asideName, int& error) {
    bool useLinks = true;
    for (int n = 1; n <= maxAsideAttempts; ++n) {
        asideName = path_ + ".corrupt-" + std::to_string(n);
        if (useLinks) {
            if (fs_.link(path_.c_str(), asideName.c_str()) == 0) {
                // Should the unlink fail, the flush's rename replaces the original; the copy stays.
                fs_.unlink(path_.c_str());
                return true;
            }
            if (errno == EEXIST) continue;
            if (errno != EPERM && errno != ENOSYS && errno != EXDEV && errno != EMLINK && errno != ENOTSUP &&
                errno != EOPNOTSUPP) {
                error = errno;
                return false;
            }
            useLinks = false;
        }
        if (exists(asideName)) continue;
        if (fs_.rename(path_.c_str(), asideName.c_str()) == 0) return true;
        error = errno;
        return false;
    }
    error = EEXIST;
    return false;
}

bool SettingsStore::flush() {
    if (path_.empty()) {
        reportFailure(Failure::NoFile, 0);
        return false;
    }
    // The file already holds exactly this state: a durable write would only cost two syncs on
    // the main thread (every unchanged setting the game saves again).
    if (!dirty_) return true;
    if (asidePending_) {
        std::string asideName;
        int error = 0;
        if (!keepAside(asideName, error)) {
            reportFailure(Failure::KeepAside, error);
            return false;
        }
        asidePending_ = false;
        logAt(LogLevel::Warning, "settings store %s: unreadable file now kept aside as %s", path_.c_str(),
              asideName.c_str());
    }
    if (!writeDurably(encode(values_))) return false;
    dirty_ = false;
    reported_.clear();
    return true;
}

bool SettingsStore::writeDurably(const std::string& bytes) {
    const std::string temporary = path_ + ".tmp";
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    int fd = fs_.open(temporary.c_str(), flags, 0600);
    if (fd < 0 && errno == ENOENT) {
        int error = createFolders(folderOf(path_));
        if (error != 0) {
            reportFailure(Failure::CreateFolder, error);
            return false;
        }
        fd = fs_.open(temporary.c_str(), flags, 0600);
    }
    if (fd < 0) {
        reportFailure(Failure::OpenTemporary, errno);
        return false;
    }
    auto abandon = [&](Failure failure, int error, bool closeFirst) {
        if (closeFirst) fs_.close(fd);
        fs_.unlink(temporary.c_str());
        reportFailure(failure, error);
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
    if (fs_.rename(temporary.c_str(), path_.c_str()) != 0) return abandon(Failure::Rename, errno, false);

    // The rename is only durable once the folder entry is on disk.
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
    dirty_ = true;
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

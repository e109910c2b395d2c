#include "engine/backends/web/WebStorage.h"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr double kRetryDelayMs = 5000.0;

struct StorageState {
    std::string folder;
    std::function<void(bool)> ready;
    bool persistent = false;
    bool inFlight = false;
    bool again = false;
    bool reportedFailure = false;
    bool reportedRefusal = false;
    bool releaseAfter = false; // another tab takes over once this write is done
    double retryAfter = 0.0; // ms on the page clock; a refused write is not retried at once
    std::string written;     // the folder's listing at the last write that completed
    std::string pending;     // the listing the write in flight carries
    int completed = 0;
};

StorageState& state() {
    static StorageState s;
    return s;
}

// Names, sizes and modification times: any flush renames a fresh file over the store, so its
// time changes even when its size does not.
std::string listing(const std::string& folder) {
    std::string text;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return text;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (stat((folder + "/" + name).c_str(), &info) != 0) continue;
        text += name + ':' + std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + '.' +
                std::to_string(info.st_mtim.tv_nsec) + '\n';
    }
    closedir(dir);
    return text;
}

// clang-format off
EM_JS(void, numbrel_storage_mount, (const char* folderText), {
    var folder = UTF8ToString(folderText);
    // Without IndexedDB (some private or locked-down modes) the folder stays in memory: the
    // file system would stop the page on its first look for the database.
    var idb = null;
    try {
        idb = typeof indexedDB != "undefined" ? indexedDB : null;
    } catch (e) {
    }
    if (!idb) {
        console.warn("numbrel: this browser has no IndexedDB");
        setTimeout(function() { _numbrel_web_storage_loaded(0); }, 0);
        return;
    }
    try {
        FS.mkdirTree(folder);
        FS.mount(IDBFS, {}, folder);
    } catch (e) {
        console.warn("numbrel: no IndexedDB folder: " + e);
        _numbrel_web_storage_loaded(0);
        return;
    }
    FS.syncfs(
        true, function(error) {
            if (error) console.warn("numbrel: IndexedDB could not be read: " + error);
            if (!error && Module.numbrelWriter) Module.numbrelWriter.loaded();
            _numbrel_web_storage_loaded(error ? 0 : 1);
        });
});
// clang-format on

// clang-format off
// Only the tab that writes the progress (the page's numbrelWriter) writes; another one is
// answered "refused" (2) at once.
EM_JS(void, numbrel_storage_write, (), {
    var writer = Module.numbrelWriter;
    if (writer && !writer.mayWrite()) {
        setTimeout(function() { _numbrel_web_storage_synced(2); }, 0);
        return;
    }
    FS.syncfs(
        false, function(error) {
            if (!error && writer) writer.wrote();
            _numbrel_web_storage_synced(error ? 0 : 1);
        });
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_storage_released, (), {
    var handOver = Module.numbrelReleased;
    Module.numbrelReleased = null;
    if (handOver) handOver();
});
// clang-format on

// clang-format off
EM_JS(int, numbrel_storage_may_write, (), {
    return !Module.numbrelWriter || Module.numbrelWriter.mayWrite() ? 1 : 0;
});
// clang-format on

void startWrite() {
    StorageState& s = state();
    s.pending = listing(s.folder);
    s.inFlight = true;
    numbrel_storage_write();
}

} // namespace

void WebStorage::mount(const std::string& folder, std::function<void(bool)> ready) {
    StorageState& s = state();
    s.folder = folder;
    s.ready = std::move(ready);
    numbrel_storage_mount(folder.c_str());
}

void WebStorage::onLoaded(bool ok) {
    StorageState& s = state();
    s.persistent = ok;
    if (ok) {
        s.written = listing(s.folder);
    } else {
        logAt(LogLevel::Warning,
              "data: the browser keeps no storage for this page; progress lasts until it closes");
        mkdir(s.folder.c_str(), 0700);
    }
    if (auto ready = std::move(s.ready)) ready(ok);
}

void WebStorage::syncIfChanged() {
    StorageState& s = state();
    if (!s.persistent) return;
    if (s.inFlight) return; // the answer looks again
    if (emscripten_get_now() < s.retryAfter) return;
    if (!numbrel_storage_may_write()) return; // another tab writes the progress
    if (listing(s.folder) != s.written) startWrite();
}

void WebStorage::syncNow() {
    StorageState& s = state();
    if (!s.persistent) return;
    // IndexedDB takes one write of the folder at a time; a second waits for the first.
    if (s.inFlight) {
        s.again = true;
        return;
    }
    startWrite();
}

void WebStorage::syncThenRelease() {
    StorageState& s = state();
    s.releaseAfter = true;
    if (!s.persistent) {
        s.releaseAfter = false;
        numbrel_storage_released();
        return;
    }
    syncNow();
}

void WebStorage::onSynced(int result) {
    StorageState& s = state();
    s.inFlight = false;
    const bool ok = result == 1;
    if (result == 2) {
        // Not the writer: what this tab holds is not written, and is not lost either; the tab
        // that writes has it or will reload it.
        if (!s.reportedRefusal)
            log("data: another tab of the game keeps the progress; this one does not write it");
        s.reportedRefusal = true;
        s.again = false;
    } else if (ok) {
        s.written = s.pending;
        ++s.completed;
    } else {
        s.retryAfter = emscripten_get_now() + kRetryDelayMs;
        if (!s.reportedFailure)
            logAt(LogLevel::Warning, "data: the browser refused to store %s; trying again shortly",
                  s.folder.c_str());
        s.reportedFailure = true;
    }
    if (s.again) {
        s.again = false;
        startWrite();
        return;
    }
    if (s.releaseAfter) {
        s.releaseAfter = false;
        numbrel_storage_released();
        return;
    }
    if (ok) syncIfChanged(); // something may have changed while the write was under way
}

int WebStorage::completedSyncs() {
    return state().completed;
}

bool WebStorage::isPersistent() {
    return state().persistent;
}

} // namespace engine

extern "C" {
EMSCRIPTEN_KEEPALIVE void numbrel_web_storage_loaded(int ok) {
    engine::WebStorage::onLoaded(ok != 0);
}
EMSCRIPTEN_KEEPALIVE void numbrel_web_storage_synced(int result) {
    engine::WebStorage::onSynced(result);
}
}

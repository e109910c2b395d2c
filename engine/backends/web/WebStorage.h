#pragma once
// The data folder of the browser build, kept in the browser's IndexedDB. The files live in
// memory while the page runs (the settings store writes them with its usual POSIX calls);
// they are read in before the game starts and written back whenever one of them changes and
// when the page is hidden. Of several tabs of the game only one writes (see the page's
// numbrelWriter): the others' writes are refused, so no tab overwrites another's progress.

#include <functional>
#include <string>

namespace engine {

class WebStorage {
public:
    /// Mounts the IndexedDB-backed folder and reads it in. ready(true) runs once the browser has
    /// answered; ready(false) when the page has no IndexedDB (private windows in some browsers):
    /// the folder then works for this page only.
    static void mount(const std::string& folder, std::function<void(bool)> ready);
    /// Writes the folder back when a file in it was added, removed or rewritten since the last
    /// write. Cheap when nothing changed: the frame loop calls it every few frames.
    static void syncIfChanged();
    /// Writes the folder back now (the page is being hidden or closed).
    static void syncNow();
    /// Writes the folder back, then tells the page this tab has let go of the progress
    /// (another tab takes it over).
    static void syncThenRelease();
    /// Writes that completed, for the test hook.
    static int completedSyncs();
    static bool isPersistent();

    // Called from the page's script when the browser answers.
    static void onLoaded(bool ok);
    /// 1 written, 0 failed, 2 refused (another tab writes the progress).
    static void onSynced(int result);
};

} // namespace engine

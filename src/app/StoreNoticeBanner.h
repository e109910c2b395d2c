#pragma once
// Tells the player about their saved progress when something went wrong with it: restored from
// the last good copy after the store file was damaged, started from nothing when no copy could
// be read, not being saved (a read-only or full disk), and the same for the game in progress
// (set aside as damaged, or not being kept). The stores and the resume file post the notices (each kind once
// a run); this banner shows each in turn for a few seconds across the top of whatever scene runs, following
// the player from scene to scene until its time is up.

#include <deque>
#include <string>

#include "engine/storage/SettingsStore.h"

class GameApp;

class StoreNoticeBanner {
public:
    static constexpr float kShowSeconds = 5.0f;
    /// Tag of the banner's node on the running scene.
    static constexpr int kTag = 0x5710;
    /// Localisation keys of the texts, one a notice.
    static constexpr const char* restoredKey = "PROGRESS_RESTORED";
    static constexpr const char* cannotSaveKey = "PROGRESS_NOT_SAVED";
    static constexpr const char* startedAfreshKey = "PROGRESS_LOST";
    static constexpr const char* gameNotRestoredKey = "GAME_NOT_RESTORED";
    static constexpr const char* gameNotKeptKey = "GAME_NOT_KEPT";

    /// The text for a notice: the host's, or a short English one when the host has none.
    static std::string textFor(GameApp& app, engine::StoreNotice notice);

    /// Once a frame: takes the posted notices and keeps the current one on the running scene.
    void update(GameApp& app, float dt);
    /// The text showing now; empty when none.
    const std::string& showing() const { return text_; }

private:
    void attach(GameApp& app);

    std::deque<std::string> waiting_;
    std::string text_;
    float left_ = 0.0f;
};

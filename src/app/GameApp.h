#pragma once
// The application object: lives for the whole run and holds what every scene shares —
// screen measurements and asset choice, language, the level catalogue, settings, audio,
// daily-training state and the host bridge. Scenes reach it with GameApp::get().

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/StoreNoticeBanner.h"
#include "daily/DailyProgress.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "engine/services/GamesServices.h"
#include "handover/SceneTags.h"
#include "host/HostClient.h"
#include "model/LevelCatalogue.h"
#include "saved/PlayRecords.h"

namespace engine {
class Label;
}

class CrossPlat;

class GameApp : public engine::Application, public engine::GamesServicesListener, public HostClient {
public:
    GameApp();
    ~GameApp() override;

    /// The running application object (the engine's accessor, typed); null before start-up.
    static GameApp* get();

    /// Makes the first scene at the end of start-up. Empty: a plain placeholder scene named
    /// "splash". The menus install the real splash scene here.
    static std::function<std::unique_ptr<engine::Scene>()> firstSceneFactory;

    /// What follows the application's life beside the game itself (a game in progress kept
    /// across the end of the process), installed with the scene makers: told at launch with the
    /// data folder, on going to the background, on coming back and when a date answer arrives;
    /// while `holding` answers true, coming back leaves the frame loop stopped.
    struct LifeCycleHooks {
        std::function<void(const std::string& dataFolder)> launched;
        std::function<void()> enteredBackground;
        std::function<void()> willEnterForeground;
        std::function<bool()> holding;
        std::function<void(int year, int month, int day)> dateAnswered;
        std::function<void()> dateFailed;
        /// The background track ended; false when the end is not the game's to act on (a
        /// record being played brings its own ends).
        std::function<bool()> musicEnded;
        /// True while a kept game's record is played back: what it plays was counted when it
        /// was played live, so the records must not count it again.
        std::function<bool()> playingRecord;
    };
    static LifeCycleHooks lifeCycleHooks;

    /// Drawing-surface attributes asked for before the view exists.
    static engine::SurfaceAttributes surfaceAttributes();

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Screen adaptation and language.
    bool isXAspect() const;
    bool isiPadAspect() const;
    bool isForeignLanguage() const;
    /// The host's text for an upper-case key; empty when the host has none. A text longer than
    /// hostTextMaxBytes (LocalisedFormat.h) is cut there, with one log line per key.
    const std::string& getLS(const std::string& key);
    /// The host's printf-style text for key with value put in (checked; see LocalisedFormat.h).
    std::string getLSFormatted(const std::string& key, int value);
    /// The same for a text that counts something: the form of count's plural category in the
    /// player's language ("KEY#one", ...), the plain key where the host has no such form.
    std::string getLSCounted(const std::string& key, int count);
    /// A bitmap-font label, or an outline-font label in the language's font. Never null.
    std::unique_ptr<engine::Label> createLabel(const std::string& font, const std::string& text);
    /// Fills tabScale and tileScale from throw-away objects of the standard sizes.
    void calculateTabScale();

    // Level catalogue and selection.
    void buildLevels();
    int chooseABLevelPath(int value);
    std::string getLevelPathSuffixCode() const;
    /// Copies catalogue entry `index` into the selection, as starting a level from a menu does
    /// (clears the endless flag). False, with the selection unchanged, for an index outside it.
    bool selectCampaignLevel(int index);

    // Settings, audio and haptics.
    void turnMusicOn(bool save);
    void turnMusicOff(bool save);
    bool toggleMusic();
    void turnSfxOn(bool save);
    void turnSfxOff(bool save);
    bool toggleSfx();
    void turnHapticsOn(bool save);
    void turnHapticsOff(bool save);
    bool toggleHaptics();
    /// Switches the colour-blind cue and stores it; the new state. Scenes built from then on show it.
    bool toggleColourCue();
    /// Starts background track 0..6 (any other number only stops the current one).
    void playBGM(int track);
    void stopBGM();
    /// The current track ended by itself: general tracks move on to another general track.
    void checkBGM();
    void preloadAllSfx();
    /// Plays at sfxVolume × factor (still started, silent, when sound effects are off). The id,
    /// or -1 when the sound could not play.
    int playSfx(const std::string& file, bool loop = false, float factor = 1.0f);
    void stopSfx(int id);
    void pauseSfx(int id);
    void resumeSfx(int id);
    void playButtonPressSfx();
    void playMediumHaptic();
    void showQuitPopup();

    // Player level and games services.
    /// Campaign levels completed in order (0..99).
    int getSaveFileLevel() const;
    /// Raises the player level by one and unlocks that level's achievement, if it has one.
    void incrementSaveFileLevel();
    /// Asks the plug-in to unlock every achievement the stored values have earned.
    void recheckAchievements();
    /// Start-up sign-in, remembering whether the player wants automatic sign-in.
    void playLogin();
    void onConnectionStatusChanged(int status) override;

    // The player's records (GameAppProgress.cpp), shown on the records page.
    PlayRecords playRecords;
    /// A row of the running game cleared (perfect: a seven-tile clear).
    void recordClear(bool perfect);
    /// The running game ended, as the selection says it was played; a daily win also notes
    /// the streak.
    void recordGameEnd(bool won);
    /// True while a kept game is played back (nothing is counted then).
    bool isPlayingRecord() const;

    // The date check's waiting overlay (GameAppHourglass.cpp), over the title or play scene.
    void addHourglass();
    void removeHourglass();

    // Daily training: today's date, the month's progress and the three daily levels.
    daily::DailyProgress dailyProgress;
    /// Sets up the selection to play daily slot 1..3: currentDailySlot, isDailyMode and the
    /// campaign selection of its level (goal fields, currentLevelIndex, endless flag cleared).
    /// The caller then replaces the running scene by a new play scene. False, with nothing
    /// changed, for a slot outside 1..3 or one whose level is not in the catalogue.
    bool selectDailySlot(int slot);
    /// The result panel's "next" in daily play: selects the first slot, in the order 1, 2, 3,
    /// not yet complete, or, when all are complete, the current level again (goal fields copied
    /// anew). False, with nothing changed, when the level to select is not in the catalogue.
    bool selectNextDailyLevel();

    // Screen and assets.
    float aspectRatio = 0.0f;
    bool isIPadAssets = false;
    bool isSixPlusAssets = false;
    float assetScale = 1.0f;
    int32_t assetSet = 1;
    int32_t languageIndex = 0;
    std::string languageCode;

    // Selection of the level being played.
    int32_t currentGoalType = 0;
    int32_t currentGoalTime = 0;
    int32_t currentGoalValue = 0;
    float tabScale = 1.0f;
    float tileScale = 1.0f;
    int32_t currentLevelIndex = 0;
    int32_t levelPathCode = 1;
    std::vector<LevelStruct> levels;

    int32_t bgmAudioId = -1;
    int32_t bgmTrack = 0;
    bool isEndlessMode = false;
    int32_t endlessGoalType = 0;
    bool isDailyMode = false;

    float musicVolume = 0.5f;
    float sfxVolume = 1.0f;
    bool sfxOn = true;
    bool musicOn = true;
    bool hapticsOn = true;
    bool colourCueOn = false;

    engine::Node* hourglassOverlay = nullptr;

    std::unique_ptr<CrossPlat> crossPlat;
    /// What the player is told about their saved progress (restored, or not being saved).
    StoreNoticeBanner storeNotices;

private:
    void loadSettings();

    // What the host bridge asks (HostClient).
    bool dropsLevelAnalytics() const override { return isDailyMode; }
    void levelPathAnswered(int value) override { chooseABLevelPath(value); }
    std::string levelPathSuffix() const override { return getLevelPathSuffixCode(); }
    void dateCheckStarted(bool hostAsked) override;
    void storeDate(int year, int month, int day) override;
    void processDate() override { dailyProgress.processFetchedCalendarDate(); }
    void dateFailed() override { dailyProgress.calendarDateReady = false; }
    void dateAnswerArrived(int year, int month, int day) override {
        if (lifeCycleHooks.dateAnswered) lifeCycleHooks.dateAnswered(year, month, day);
    }
    void dateFailureArrived() override {
        if (lifeCycleHooks.dateFailed) lifeCycleHooks.dateFailed();
    }
    /// Keys whose over-long host text has been logged already.
    std::set<std::string> cutTextKeys_;
    // The host's texts by key, asked once a launch: a notification shown mid-move needs no
    // round trip to the host (nor a new string) after the first time.
    std::map<std::string, std::string, std::less<>> localised_;
    int storeNoticeHook_ = -1;
};

/// The native start-up hook: makes the one GameApp (destroying any earlier one first) and
/// returns it. The engine then reports launch finished to it.
GameApp* createGameApp();
/// Destroys the instance createGameApp made, if any.
void destroyGameApp();

#pragma once
// The menu scene: one scene holding six pages (title, level select, options, endless, credits,
// daily training), all built at set-up; moving between them only changes which page container
// is visible. The scene leaves only by starting a game (handover::startGameScene).
//
// Every tap goes through screenTapped, which serves the first visible page only, and every
// button press through buttonPress, which refuses further taps until its action has run.
//
// Files: TitleScene.cpp (set-up, title page, press, router, page changes, back key, starting
// games), TitleSceneLevelSelect.cpp, TitleScenePages.cpp (options, endless, credits),
// TitleSceneTraining.cpp (the training page and the date check), TitleSceneRecords.cpp (the
// achievements, leaderboards and records pages of games services without screens of their own).
// Each page's nodes live in a part of their own (TitlePages.h); tests and tools read them
// through probe().

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/InspectableScene.h"
#include "app/KeyboardFocus.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "engine/graphics/Label.h"
#include "menus/TitlePages.h"
#include "scenery/AnimatedBackground.h"

class GameApp;

/// What tests and tools read of the menu scene.
struct TitleSceneProbe {
    const TitlePages& pages;
    const TitlePageView& title;
    const LevelSelectView& levels;
    const OptionsView& options;
    const EndlessView& endless;
    const CreditsView& credits;
    const RecordsView& records;
    const TrainingView& training;
    const scenery::AnimatedBackground& background;
    bool touchEnabled;
};

namespace engine {
class Label;
class Sprite;
class SkeletonAnimation;
} // namespace engine

class TitleScene : public engine::Scene, public InspectableScene {
public:
    /// The pages, in the order the tap router tests them.
    enum class Page {
        Title,
        Options,
        Endless,
        Credits,
        Training,
        LevelSelect,
        Achievements,
        Leaderboards,
        Records
    };

    static constexpr int pageZOrder = 5;
    static constexpr int levelsPerPage = titlepages::levelsPerPage;

    TitleScene();
    ~TitleScene() override;
    bool init() override;

    // ==== Navigation (TitleScene.cpp) ===========================================================
    /// The tap router: serves the first visible page, first button hit wins. Screen points.
    void screenTapped(engine::Vec2 location);
    /// The shared press feedback: sinks node by 0.2 × its height × depth and back (0.05 s each),
    /// waits delay seconds, runs action, then enableTouch. Taps are refused meanwhile. Returns
    /// the vertical offset used.
    float buttonPress(engine::Node* node, std::function<void()> action, float delay = 0.0f,
                      bool withSound = true, float depth = 1.0f);
    void enableTouch();
    void changeToLevelSelect();
    void changeToOptions();
    void changeToEndless();
    void changeToCredits();
    void changeToTitle();
    /// Asks the host for today's date; the training page opens when the answer has been processed.
    void changeToTraining();
    /// The Back key: the quit dialog on the title page, else the visible page's back button.
    void onKeyReleased(engine::KeyCode key);
    /// Starts campaign (or daily) level index L.
    void levelButtonPressed(int levelIndex);
    /// Starts an endless game of the goal type held in row's tag.
    void pressedEndlessButton(engine::Node* row);

    /// A drop shadow under button: frame `frame` at the button's horizontal scale, 0.142 of its
    /// height lower, in parent at the button's z − 1.
    engine::Sprite* addShadowToButton(engine::Sprite* button, engine::Node* parent, const std::string& frame);
    /// Shrinks label (a child of node) to fraction × node's content width when wider.
    static void boundLabelToNode(engine::Label* label, engine::Node* node, float fraction);
    static std::string getStringForGoalType(int32_t goalType);
    static engine::Color3B getColourForGoalType(int32_t goalType);
    static engine::Color3B getAssetColour(int32_t index);
    /// The menus' four-colour tint cycle.
    static void multiColourNode(engine::Node* node);

    /// The visible page, or none when no page is visible.
    bool isPageVisible(Page page) const;
    /// "title", "levels", "options", "endless", "credits", "training", "achievements",
    /// "leaderboards", "records" ("" when none is visible).
    std::string visiblePageName() const override;
    std::vector<std::pair<std::string, const engine::Node*>> tappableControls() const override;
    /// LEVELS on the title page, the next level's square on the level select page holding it.
    std::string mainControl() const override;

    /// A read-only view of every page's nodes and state, for tests and tools.
    TitleSceneProbe probe() const;

    // The scene's only public state: the application and the keyboard focus.
    GameApp* app = nullptr;
    std::unique_ptr<KeyboardFocus> keyFocus;

    // ==== Title page (TitleScene.cpp) ===========================================================
    void buildTitleElements();
    /// The logo's skin for a language code: "spanish", "russian" or "italian" where the code holds
    /// those letters, else one per shipped language by its first subtag ("german", "chinese-
    /// traditional", ...), else "english".
    static std::string logoSkinForLanguage(std::string_view languageCode);

    // ==== Level select (TitleSceneLevelSelect.cpp) ==============================================
    void buildLevelSelectElements();
    /// Brings the page label and the nine squares up to date for currentPage and the player level.
    void syncPageLabel();
    /// Shrinks the page indicator to the room between the arrows.
    void fitPageLabel();
    /// Turns the page forward or back, wrapping round at both ends.
    void changePage(bool forward);

    // ==== Options, endless and credits (TitleScenePages.cpp) ====================================
    void buildOptionsElements();
    void buildEndlessElements();
    void buildCreditsElements();
    void buildCreditsTexts();
    void musicPressed();
    void sfxPressed();
    void vibrationsPressed();
    void colourCuePressed();
    void buildColourCueRow();
    void pressedAchievements();
    void pressedLeaderboards();
    /// On: white at full opacity; off: black at opacity 35.
    static void setIconState(engine::Sprite* icon, bool on);

    // ==== Achievements, leaderboards and records (TitleSceneRecords.cpp) =========================
    static constexpr int achievementGroupCount = 6;
    static constexpr int leaderboardCount = 3;
    static constexpr int leaderboardsShown = 5;
    void buildAchievementsElements();
    void buildLeaderboardsElements();
    void buildRecordsElements();
    void changeToAchievements();
    void changeToLeaderboards();
    void changeToRecords();
    /// Fills the pages' cards from the games services' and the records' stores.
    void syncAchievementsPage();
    void syncLeaderboardsPage();
    void syncRecordsPage();
    void turnAchievementsPage(bool forward);
    void turnLeaderboard(bool forward);
    /// The identifiers of an achievement group, in order.
    static std::vector<std::string> achievementsOfGroup(int group);
    /// The achievement's name and what earns it, in the player's language.
    std::string achievementName(const std::string& id);
    std::string achievementDescription(const std::string& id);
    /// YYYYMMDD as YYYY-MM-DD (anything else as it is).
    static std::string displayDay(const std::string& day);

    // ==== Training page (TitleSceneTraining.cpp) ================================================
    static constexpr int dailySlotCount = titlepages::dailySlotCount;
    void buildTrainingElements();
    /// Ticks, button colours and the streak text from today's daily state.
    void updateTrainingElements();
    /// Ends a date check: shows the training page, or the host's no-internet message.
    void finishTrainingTransition();
    /// Opens the month calendar over the page body (replacing an open one).
    void showCalendar();
    void hideCalendar();
    /// Starts daily level 1..3 as the level select starts a level.
    void dailyLevelPressed(int slot);
    /// The training page's entries of tappableControls, visible ones only.
    void addTrainingControls(std::vector<std::pair<std::string, const engine::Node*>>& controls) const;

private:
    engine::Size winSize;
    bool touchEnabled = true;
    scenery::AnimatedBackground background;
    // What each page shows (TitlePages.h).
    TitlePages pages_;
    TitlePageView titleView_;
    LevelSelectView levels_;
    OptionsView options_;
    EndlessView endless_;
    CreditsView credits_;
    RecordsView records_;
    TrainingView training_;

    /// The parts of the shared frame of the options, endless and credits pages.
    struct PageFrame {
        engine::Sprite* backButton = nullptr;
        engine::Sprite* header = nullptr;
        engine::Label* caption = nullptr;
        float captionScale = 1.0f; ///< before the caption was fitted
    };
    PageFrame buildPageFrame(engine::Node* page, engine::Color3B headerColour, engine::Label* titleCaption,
                             float captionScaleOf);
    PageFrame optionsFrame;
    float optionsIconScale = 0.0f;
    /// A row of the options or endless page; icon may be empty (no icon tile).
    engine::Sprite* buildRow(engine::Node* page, const PageFrame& frame, float y, engine::Color3B colour,
                             const std::string& captionKey, const std::string& iconFrame, float& iconScale,
                             engine::Sprite** iconOut);
    /// A back button like the level select's: frame, scale, place, shadow and arrow.
    engine::Sprite* buildBackButton(engine::Node* page);
    /// The shared frame with a header caption of its own text.
    PageFrame buildPageFrame(engine::Node* page, engine::Color3B headerColour, const std::string& text,
                             float captionScaleOf);
    /// A square arrow button like the level select's, in colour, at (x, y).
    engine::Sprite* buildArrowButton(engine::Node* page, float x, float y, engine::Color3B colour,
                                     bool right);
    /// The room the cards of a records page take: between the header and `bottom`.
    struct CardColumn {
        float top = 0.0f;
        float bottom = 0.0f;
        float width = 0.0f;
    };
    CardColumn cardColumnOf(const PageFrame& frame, float bottom) const;
    /// A card in the column: a long tab of colour, centred at y, of the column's width.
    engine::Sprite* addCard(engine::Node* body, float y, float width, float height, engine::Color3B colour);
    /// A text on a card, `height` points high at most and never wider than maxWidth; anchored
    /// by its left edge (alignment Left), centre or right edge at x.
    engine::Label* addCardText(engine::Node* body, const std::string& font, const std::string& text, float x,
                               float y, float height, float maxWidth, engine::TextHAlignment alignment);
    void tapAchievementsPage(engine::Vec2 p);
    void tapLeaderboardsPage(engine::Vec2 p);
    void tapRecordsPage(engine::Vec2 p);
    /// The header caption's scale before fitting: the mode tab's caption follows it.
    float recordsCaptionScale_ = 1.0f;
    /// Where each page lays its cards.
    CardColumn achievementsColumn_;
    CardColumn leaderboardsColumn_;
    CardColumn recordsColumn_;

    void showOnly(engine::Node* page);
    /// True when p (screen points) lies in node's bounding box.
    static bool isHit(const engine::Node* node, engine::Vec2 p);
    void tapTitlePage(engine::Vec2 p);
    void tapOptionsPage(engine::Vec2 p);
    void tapEndlessPage(engine::Vec2 p);
    void tapCreditsPage(engine::Vec2 p);
    void tapTrainingPage(engine::Vec2 p);
    void tapLevelSelectPage(engine::Vec2 p);
    void installListeners();
};

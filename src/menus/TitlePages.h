#pragma once
// What the menu scene shows on each of its pages: the nodes it builds there and the little
// state a page keeps. The scene owns one of each; tests and tools read them through its probe.

#include <array>
#include <vector>

namespace engine {
class Label;
class Node;
class Sprite;
class SkeletonAnimation;
} // namespace engine

namespace titlepages {
inline constexpr int levelsPerPage = 9;
inline constexpr int dailySlotCount = 3;
} // namespace titlepages

/// The nine page containers; one is visible at a time.
struct TitlePages {
    engine::Node* titlePage = nullptr;
    engine::Node* levelSelectPage = nullptr;
    engine::Node* optionsPage = nullptr;
    engine::Node* endlessPage = nullptr;
    engine::Node* creditsPage = nullptr;
    engine::Node* trainingPage = nullptr;
    engine::Node* achievementsPage = nullptr;
    engine::Node* leaderboardsPage = nullptr;
    engine::Node* recordsPage = nullptr;
};

/// The title page: the logo, the four menu buttons with their captions and the daily button.
struct TitlePageView {
    engine::SkeletonAnimation* titleLogo = nullptr;
    engine::Sprite* levelsButton = nullptr;
    engine::Sprite* endlessButton = nullptr;
    engine::Sprite* optionsButton = nullptr;
    engine::Sprite* creditsButton = nullptr;
    engine::Label* levelsLabel = nullptr;
    engine::Label* endlessLabel = nullptr;
    engine::Label* optionsLabel = nullptr;
    engine::Label* creditsLabel = nullptr;
    engine::Sprite* dailyButton = nullptr;
    engine::Sprite* dailyLine = nullptr;
    engine::Label* dailyLabel = nullptr;
};

/// The level select page: nine squares a page, the page label and its arrows.
struct LevelSelectView {
    int currentPage = 0;
    int pageCount = 11;
    std::array<engine::Sprite*, titlepages::levelsPerPage> levelSquares{};
    std::array<engine::Sprite*, titlepages::levelsPerPage> squareShadows{};
    std::array<engine::Sprite*, titlepages::levelsPerPage> lockedSquares{};
    std::array<engine::Label*, titlepages::levelsPerPage> levelNumberLabels{};
    std::array<engine::Sprite*, titlepages::levelsPerPage> completeBadges{};
    float numberLabelScale = 1.0f;
    engine::Sprite* levelSelectHeader = nullptr;
    engine::Label* levelSelectHeaderLabel = nullptr;
    engine::Label* pageLabel = nullptr;
    engine::Sprite* levelSelectBackButton = nullptr;
    engine::Sprite* pageLeftButton = nullptr;
    engine::Sprite* pageRightButton = nullptr;
};

/// The options page: the sound and vibration rows, the achievements row and the row shapes.
struct OptionsView {
    engine::Sprite* optionsBackButton = nullptr;
    engine::Sprite* musicRow = nullptr;
    engine::Sprite* sfxRow = nullptr;
    engine::Sprite* vibrationRow = nullptr;
    engine::Sprite* achievementsRow = nullptr;
    engine::Sprite* colourCueRow = nullptr; ///< built when the page first shows
    engine::Sprite* colourCueIcon = nullptr;
    engine::Sprite* musicIcon = nullptr;
    engine::Sprite* sfxIcon = nullptr;
    engine::Sprite* vibrationIcon = nullptr;
};

/// The endless page: a row per endless mode and the leaderboards row.
struct EndlessView {
    engine::Sprite* endlessBackButton = nullptr;
    engine::Sprite* leaderboardsRow = nullptr;
    engine::Sprite* classicRow = nullptr;
    engine::Sprite* reboundRow = nullptr;
    engine::Sprite* detonatorRow = nullptr;
};

/// The credits page.
struct CreditsView {
    engine::Sprite* creditsBackButton = nullptr;
    std::array<engine::Label*, 2> creditNameLabels{};
    engine::Sprite* creditsEngineLogo = nullptr;
};

/// The achievements, leaderboards and records pages.
struct RecordsView {
    engine::Sprite* achievementsBackButton = nullptr;
    engine::Sprite* achievementsLeftButton = nullptr;
    engine::Sprite* achievementsRightButton = nullptr;
    engine::Label* achievementsPageLabel = nullptr;
    engine::Sprite* leaderboardsBackButton = nullptr;
    engine::Sprite* leaderboardsLeftButton = nullptr;
    engine::Sprite* leaderboardsRightButton = nullptr;
    engine::Sprite* leaderboardModeTab = nullptr;
    engine::Label* leaderboardModeLabel = nullptr;
    engine::Sprite* recordsRow = nullptr;
    engine::Sprite* recordsBackButton = nullptr;
    /// The cards of each page; rebuilt from the records whenever the page is shown or turned.
    engine::Node* achievementsBody = nullptr;
    engine::Node* leaderboardsBody = nullptr;
    engine::Node* recordsBody = nullptr;
    /// The shown group of achievements (0..5: tutorial and early levels, later levels, the last
    /// levels, then one a mode) and the shown leaderboard (0 CLASSIC, 1 REBOUND, 2 DETONATOR).
    int achievementGroup = 0;
    int leaderboardIndex = 0;
};

/// The training page and its month calendar.
struct TrainingView {
    /// The open calendar of the training page; none while closed.
    engine::Node* calendarNode = nullptr;
    /// Everything the open calendar hides: the daily buttons, their ticks and the streak.
    engine::Node* trainingBody = nullptr;
    engine::Sprite* trainingBackButton = nullptr;
    engine::Sprite* trainingHeader = nullptr;
    engine::Label* trainingHeaderLabel = nullptr;
    engine::Sprite* calendarButton = nullptr;
    engine::Label* calendarLabel = nullptr;
    /// Daily levels 1..3 at indices 0..2, with their captions, tick squares and ticks.
    std::array<engine::Sprite*, titlepages::dailySlotCount> dailyLevelButtons{};
    std::array<engine::Label*, titlepages::dailySlotCount> dailyLevelLabels{};
    std::array<engine::Sprite*, titlepages::dailySlotCount> tickSquares{};
    std::array<engine::Sprite*, titlepages::dailySlotCount> ticks{};
    engine::Label* streakLabel = nullptr;
    /// The open calendar's day cells, day 1 first (children of calendarNode); empty while closed.
    std::vector<engine::Sprite*> calendarCells;
};

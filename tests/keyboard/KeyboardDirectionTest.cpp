// The keyboard by screen position: on each screen the arrows go to the control beside the
// focused one on screen and stay put at the edge, Tab and Shift+Tab go round in reading order
// from the panel's main action, Enter with nothing focused presses that action, and arrows
// pressed as a game ends stay the board's.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/LayerColor.h"
#include "menus/TitleScene.h"
#include "play/PlayFixture.h"

namespace {

using engine::KeyCode;

enum class Screen { Title, LevelGrid, Options, Results, Pause };

class KeyboardByDirection : public PlayFixture {
protected:
    bool launchInSetUp() const override { return false; }
    void SetUp() override {
        PlayFixture::SetUp();
        menus::installMenuScenes(); // the splash first, as the front ends start
        setPlayerLevel(8);          // the first level page, every square open, level 9 next
        launch();
        advance(3.0);
    }
    void TearDown() override {
        GameApp::firstSceneFactory = nullptr;
        PlayFixture::TearDown();
    }

    TitleScene* title() const { return dynamic_cast<TitleScene*>(runningScene()); }
    const KeyboardFocus* focus() const {
        if (TitleScene* t = title()) return t->keyFocus.get();
        if (PlayScene* g = game()) return g->keyFocus.get();
        return nullptr;
    }
    std::string focused() const { return focus() ? focus()->focusedName() : "(no scene)"; }
    void press(KeyCode key) {
        backend->key(key);
        advance(key == KeyCode::Enter || key == KeyCode::Space ? 0.6 : 1.0 / 60.0);
    }

    void reach(Screen screen) {
        ASSERT_NE(title(), nullptr);
        switch (screen) {
        case Screen::Title:
            break;
        case Screen::LevelGrid:
            tapNode(title()->probe().title.levelsButton);
            advance(0.5);
            ASSERT_EQ(title()->visiblePageName(), "levels");
            break;
        case Screen::Options:
            tapNode(title()->probe().title.optionsButton);
            advance(0.5);
            ASSERT_EQ(title()->visiblePageName(), "options");
            break;
        case Screen::Results:
            startLevel(4);
            pressStart();
            loseByLockOut();
            advance(2.0);
            break;
        case Screen::Pause:
            startLevel(4);
            pressStart();
            pressBack();
            advance(1.0);
            ASSERT_EQ(game()->phase(), PlayPhase::Paused);
            break;
        }
        ASSERT_EQ(focused(), "") << "a screen comes up unfocused";
    }
};

struct Step {
    KeyCode key;
    const char* focus; ///< the control focused after the key
};

struct WalkCase {
    const char* name;
    Screen screen;
    std::vector<Step> steps;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class FocusWalk : public KeyboardByDirection, public ::testing::WithParamInterface<WalkCase> {};

const char* keyName(KeyCode key) {
    switch (key) {
    case KeyCode::Up:
        return "Up";
    case KeyCode::Down:
        return "Down";
    case KeyCode::Left:
        return "Left";
    case KeyCode::Right:
        return "Right";
    case KeyCode::Tab:
        return "Tab";
    case KeyCode::BackTab:
        return "Shift+Tab";
    default:
        return "?";
    }
}

TEST_P(FocusWalk, EachKeyLandsOnTheControlItNames) {
    const WalkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(reach(c.screen));
    std::string walked;
    for (const Step& step : c.steps) {
        walked += std::string(" ") + keyName(step.key);
        press(step.key);
        ASSERT_EQ(focused(), step.focus) << "after" << walked;
        const engine::LayerColor* mark = focus()->mark();
        ASSERT_TRUE(mark && mark->isVisible()) << "no mark after" << walked;
    }
}

const WalkCase kWalks[] = {
    // The four title buttons stand in a column left of the tall daily button.
    {"title",
     Screen::Title,
     {{KeyCode::Down, "levelsButton"}, // the first key shows the focus where it starts
      {KeyCode::Down, "endlessButton"},
      {KeyCode::Down, "optionsButton"}, // below ENDLESS on screen, not DAILY beside it
      {KeyCode::Right, "dailyButton"},
      {KeyCode::Left, "endlessButton"}, // level with the daily button's middle
      {KeyCode::Up, "levelsButton"},
      {KeyCode::Up, "levelsButton"}, // the top edge: it stays
      {KeyCode::Left, "levelsButton"},
      {KeyCode::Right, "dailyButton"},
      {KeyCode::Right, "dailyButton"},
      {KeyCode::Down, "creditsButton"}, // the only control lower than the daily button
      {KeyCode::Down, "creditsButton"},
      {KeyCode::Tab, "levelsButton"}, // round from the last to the first
      {KeyCode::Tab, "endlessButton"},
      {KeyCode::Tab, "dailyButton"},
      {KeyCode::BackTab, "endlessButton"},
      {KeyCode::BackTab, "levelsButton"},
      {KeyCode::BackTab, "creditsButton"}}},
    // A 3 x 3 grid, the back button over its top left square, the page arrows under it.
    {"levelGrid",
     Screen::LevelGrid,
     {{KeyCode::Right, "levelSquare8"}, // the next level to play is where the focus starts
      {KeyCode::Up, "levelSquare5"},
      {KeyCode::Up, "levelSquare2"},
      {KeyCode::Down, "levelSquare5"}, // from level 3 to level 6 below it, not to level 4
      {KeyCode::Left, "levelSquare4"},
      {KeyCode::Left, "levelSquare3"},
      {KeyCode::Left, "levelSquare3"},
      {KeyCode::Up, "levelSquare0"},
      {KeyCode::Up, "levelSelectBackButton"},
      {KeyCode::Up, "levelSelectBackButton"},
      {KeyCode::Down, "levelSquare0"},
      {KeyCode::Down, "levelSquare3"},
      {KeyCode::Down, "levelSquare6"},
      {KeyCode::Down, "pageLeftButton"},
      {KeyCode::Right, "pageRightButton"}, // the arrow level with it, not the square above
      {KeyCode::Up, "levelSquare8"},
      {KeyCode::Tab, "pageLeftButton"}, // reading order: rows from the top
      {KeyCode::Tab, "pageRightButton"},
      {KeyCode::Tab, "levelSelectBackButton"},
      {KeyCode::BackTab, "pageRightButton"}}},
    // The back button top left, five rows in a column.
    {"options",
     Screen::Options,
     {{KeyCode::Down, "optionsBackButton"},
      {KeyCode::Down, "musicRow"},
      {KeyCode::Down, "sfxRow"},
      {KeyCode::Down, "vibrationRow"},
      {KeyCode::Down, "achievementsRow"},
      {KeyCode::Down, "colourCueRow"},
      {KeyCode::Down, "colourCueRow"},
      {KeyCode::Right, "colourCueRow"},
      {KeyCode::Left, "optionsBackButton"},
      {KeyCode::Right, "musicRow"},
      {KeyCode::BackTab, "optionsBackButton"},
      {KeyCode::BackTab, "colourCueRow"}}},
    // Quit on the left, restart on the right.
    {"results",
     Screen::Results,
     {{KeyCode::Tab, "resultsNextButton"}, // the main action first, not the quit button
      {KeyCode::Tab, "resultsQuitButton"},
      {KeyCode::Right, "resultsNextButton"},
      {KeyCode::Right, "resultsNextButton"},
      {KeyCode::Left, "resultsQuitButton"},
      {KeyCode::Left, "resultsQuitButton"},
      {KeyCode::Up, "resultsQuitButton"}}},
    // The settings button in the top right corner closes the panel; the panel's row of four
    // (music, sound, quit, restart) over the in-game toggles at the bottom edge.
    {"pause",
     Screen::Pause,
     {{KeyCode::Tab, "settingsButton"},
      {KeyCode::Down, "panelRestartButton"}, // the panel below, before the toggles at the edge
      {KeyCode::Left, "panelQuitButton"},
      {KeyCode::Left, "panelSfxToggle"},
      {KeyCode::Left, "panelMusicToggle"},
      {KeyCode::Left, "panelMusicToggle"},
      {KeyCode::Right, "panelSfxToggle"},
      {KeyCode::Up, "settingsButton"},
      {KeyCode::Up, "settingsButton"},
      {KeyCode::BackTab, "musicToggle"}, // reading order round the back: the bottom right last
      {KeyCode::Tab, "settingsButton"}}},
};

INSTANTIATE_TEST_SUITE_P(Screens, FocusWalk, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

// Enter or Space with nothing focused presses the panel's main action.
TEST_F(KeyboardByDirection, EnterWithNothingFocusedRestartsALostLevel) {
    ASSERT_NO_FATAL_FAILURE(reach(Screen::Results));
    PlayScene* ended = game();
    ASSERT_TRUE(ended->gameEnded());
    press(KeyCode::Enter);
    advance(1.0);
    ASSERT_NE(game(), nullptr);
    EXPECT_NE(game(), ended) << "the level did not start again";
    EXPECT_EQ(game()->probe().levelIndex, 4);
    EXPECT_FALSE(game()->gameEnded());
}

TEST_F(KeyboardByDirection, SpaceWithNothingFocusedGoesOnToTheNextLevelAfterAWin) {
    startLevel(4);
    pressStart();
    winByClear();
    advance(2.0);
    ASSERT_EQ(focused(), "");
    const PlayScene* won = game();
    press(KeyCode::Space);
    advance(1.0);
    ASSERT_NE(game(), nullptr);
    EXPECT_NE(game(), won);
    EXPECT_EQ(game()->probe().levelIndex, 5);
}

TEST_F(KeyboardByDirection, EnterWithNothingFocusedResumesFromThePausePanel) {
    ASSERT_NO_FATAL_FAILURE(reach(Screen::Pause));
    const bool musicBefore = app->musicOn, sfxBefore = app->sfxOn;
    press(KeyCode::Enter);
    EXPECT_EQ(game()->phase(), PlayPhase::Playing);
    EXPECT_EQ(app->musicOn, musicBefore);
    EXPECT_EQ(app->sfxOn, sfxBefore);
}

TEST_F(KeyboardByDirection, EnterWithNothingFocusedOnTheTitleOpensTheLevels) {
    press(KeyCode::Enter);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(title()->visiblePageName(), "levels");
}

// Arrows and Enter pressed while the last move resolves and the results come in were meant for
// the board: none of them reaches the panel, which then starts unfocused at its main action.
TEST_F(KeyboardByDirection, KeysPressedAsTheGameEndsStayOffTheResults) {
    startLevel(4);
    pressStart();
    PlayScene* s = game();
    ASSERT_NE(s, nullptr);
    for (int direction : {PlayScene::Right, PlayScene::Down, PlayScene::Left}) {
        s->presetRow(direction, {1, 1, 1, 1, 1, 1, 1});
        s->setDirectionLocked(direction, true);
    }
    s->presetRow(PlayScene::Up, {1, 1, 1, 1, 1, 1});
    s->presetCentreTile(PlayScene::PresetTile::Number, 1);
    swipe(PlayScene::Up);

    const KeyCode keys[] = {KeyCode::Left,  KeyCode::Up,   KeyCode::Left,
                            KeyCode::Enter, KeyCode::Down, KeyCode::Space};
    int pressed = 0;
    double endedFor = 0.0;
    for (int frame = 0; frame < 240 && endedFor < 1.0; ++frame) {
        backend->key(keys[frame % 6]);
        ++pressed;
        tick();
        if (s->gameEnded()) endedFor += 1.0 / 60.0;
        ASSERT_EQ(game(), s) << "a key pressed the results after " << pressed << " keys";
    }
    ASSERT_TRUE(s->gameEnded());
    EXPECT_EQ(focused(), "");
    EXPECT_FALSE(s->keyFocus->mark() && s->keyFocus->mark()->isVisible()) << "a mark on the results";

    // Once the panel is in place the keys are its own: an arrow shows the focus on restart.
    advance(1.0);
    ASSERT_FALSE(s->keyFocus->holdingKeys());
    press(KeyCode::Left);
    EXPECT_EQ(focused(), "resultsNextButton");
    press(KeyCode::Left);
    EXPECT_EQ(focused(), "resultsQuitButton");
}

} // namespace

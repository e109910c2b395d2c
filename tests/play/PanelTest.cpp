// The play scene's set-up and controls: the pre-game panel and START, the pause panel and the
// back key, the in-game toggles, screen shapes and the tutorial levels' own start.

#include "PlayFixture.h"
#include "board/Hud.h"
#include "board/InstructionPanel.h"
#include "board/TimerDisplay.h"
#include "board/TutorialScript.h"
#include "rules/BoardState.h"
#include "scenery/AnimatedBackground.h"

namespace {

// Drives the play scene with taps, swipes, the back key and stepped time, then reads its nodes and
// state through probe() to check what the player would see. A test starts a scene, leaves the
// pre-game panel with pressStart where the level has one, and lets time run between presses,
// because the effect of one press holds back the next. Restart and quit replace the scene, so a
// pointer taken earlier must not be used after them. The derived fixtures repeat the set-up with
// another screen shape or language.
class PanelTest : public PlayFixture {
protected:
    /// A panic level with a short clock, so its countdown sound comes quickly.
    PlayScene* startPanicLevel(int seconds) {
        // The goal is written by hand before the scene starts, so it does not depend on the level
        // index. Type 8 is the panic goal, and clearing both flags keeps endless and daily mode
        // out of it.
        app->currentGoalType = 8;
        app->currentGoalValue = 2500;
        app->currentGoalTime = seconds;
        app->currentLevelIndex = 20;
        app->isEndlessMode = false;
        app->isDailyMode = false;
        return startScene();
    }
    engine::AudioState stateOf(int id) const { return audio()->getState(id); }
};

TEST_F(PanelTest, PregamePanelCoversTheBoardUntilStart) {
    PlayScene* s = startLevel(3);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->probe().panel.pausePanel->isVisible());
    EXPECT_FALSE(s->probe().view.centreTile->isVisible());
    EXPECT_FALSE(s->probe().view.labelUp->isVisible());
    EXPECT_TRUE(s->probe().view.rowUp[0]->blankOverlay->isVisible());
    EXPECT_EQ(s->probe().view.rowUp[0]->blankSkeleton->getSkinName(), "grey");
    // The clock must stand still while the player reads the instructions.
    EXPECT_TRUE(s->probe().timers.node->isPaused());

    // The panel takes the touch: no swipe under it.
    swipe(PlayScene::Up);
    advance(0.5);
    EXPECT_EQ(BoardView::occupiedCount(s->probe().view.rowUp), 0);

    // A second tap on START while it dips does nothing more.
    tapNode(s->probe().panel.startButton);
    tapNode(s->probe().panel.startButton);
    // The phase changes with the tap itself, before the panel has gone and before input opens, so
    // Playing alone does not mean that a swipe will be taken.
    EXPECT_EQ(s->phase(), PlayPhase::Playing);
    advance(0.25);
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
    // After 0.25 seconds the panel is gone but the board is still being revealed. Input is open by
    // 0.9 seconds, and a swipe let in earlier would meet a half-revealed board.
    EXPECT_FALSE(s->inputEnabled);
    advance(0.65);
    EXPECT_TRUE(s->inputEnabled);
    EXPECT_TRUE(s->probe().view.centreTile->isVisible());
    EXPECT_TRUE(s->probe().view.labelUp->isVisible());
    EXPECT_FALSE(s->probe().view.rowUp[0]->blankOverlay->isVisible());
    // The reveal gave every tile its row colour back.
    for (int i = 0; i < 28; ++i) {
        SCOPED_TRACE(i);
        // Comparing with the tile's own skinPrefix lets one loop cover all four rows of seven,
        // whatever colour each row has.
        EXPECT_EQ(s->sweepTile(i)->blankSkeleton->getSkinName(), s->sweepTile(i)->skinPrefix);
    }
    // Nothing of the intro may linger: no action left under its tag, and the centre number back at
    // exactly its resting position.
    EXPECT_EQ(s->probe().timers.node->getActionByTag(PlayScene::kIntroActionTag), nullptr);
    EXPECT_EQ(s->probe().view.centreTile->numberSkeleton->getPosition(), s->probe().view.centrePos);
    // START was tapped twice, so a count of one shows that the second tap did not start the level
    // again.
    EXPECT_EQ(host.count("levelStart"), 1);

    swipe(PlayScene::Up);
    settle();
    EXPECT_EQ(BoardView::occupiedCount(s->probe().view.rowUp), 1);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(PanelTest, SettingsBeforePlaySwitchesThePanelsView) {
    PlayScene* s = startLevel(3);
    pressButton(s->probe().hud.settingsButton);
    EXPECT_FALSE(s->probe().panel.startButton->isVisible());
    EXPECT_TRUE(s->probe().panel.panelQuitButton->isVisible());
    EXPECT_FALSE(s->probe().hud.musicToggle->isVisible());
    advance(0.3);
    // Any tap off the buttons goes back to the instructions.
    tap({540.0f, 900.0f});
    EXPECT_TRUE(s->probe().panel.startButton->isVisible());
    EXPECT_FALSE(s->probe().panel.panelQuitButton->isVisible());
    EXPECT_TRUE(s->probe().hud.musicToggle->isVisible());
    EXPECT_TRUE(s->probe().panel.pausePanel->isVisible());
    // Settings opened from here are another view of the same panel, not a pause, so closing them
    // must leave the level unstarted.
    EXPECT_EQ(s->phase(), PlayPhase::PreGame);
}

TEST_F(PanelTest, PausePanelStopsAndResumesThePanicCountdownAndItsSound) {
    PlayScene* s = startPanicLevel(5);
    pressStart();
    // The countdown sound starts three seconds before the end.
    advance(2.1);
    // With five seconds on the clock the sound is due at 5 - 3 = 2 seconds, and 2.1 is just past
    // that. The id is -1 while there is no countdown sound, and the lines below need a real one.
    ASSERT_NE(s->probe().timers.panicSfxId, -1);
    const int sound = s->probe().timers.panicSfxId;
    EXPECT_EQ(stateOf(sound), engine::AudioState::Playing);
    const float shown = s->board.timeLeft;

    pressButton(s->probe().hud.settingsButton);
    EXPECT_TRUE(s->probe().panel.pausePanel->isVisible());
    EXPECT_TRUE(s->probe().timers.node->isPaused());
    EXPECT_FALSE(s->probe().timers.node->isVisible());
    EXPECT_EQ(stateOf(sound), engine::AudioState::Paused);
    EXPECT_FALSE(s->probe().view.centreTile->isVisible());
    // Ten seconds is twice the whole clock, so a countdown that kept running under the panel would
    // have ended the game here.
    advance(10.0);
    EXPECT_FALSE(s->gameEnded());
    // The time was read before the button was pressed, so the tolerance leaves room for a little
    // clock to run before the pause takes hold.
    EXPECT_NEAR(s->board.timeLeft, shown, 0.25f);

    // A tap anywhere off the panel's buttons closes it and the clock runs on.
    tap({540.0f, 900.0f});
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
    EXPECT_FALSE(s->probe().timers.node->isPaused());
    EXPECT_EQ(stateOf(sound), engine::AudioState::Playing);
    // Waiting for the time left and a little more ends the game by the clock. No points were made
    // towards the 2500, so it counts as lost.
    advance(s->board.timeLeft + 0.3);
    EXPECT_TRUE(s->gameEnded());
    EXPECT_FALSE(s->probe().gameWon);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(PanelTest, BackKeyOpensAndClosesThePausePanel) {
    PlayScene* s = startLevel(3);
    pressStart();
    pressBack();
    advance(0.25);
    EXPECT_TRUE(s->probe().panel.pausePanel->isVisible());
    EXPECT_TRUE(s->probe().panel.panelRestartButton->isVisible());
    // The back key pauses a running game, and the panel then offers restart, unlike the pre-game
    // panel with its START.
    EXPECT_EQ(s->phase(), PlayPhase::Paused);
    // Held back while the press effect finishes.
    pressBack();
    EXPECT_TRUE(s->probe().panel.pausePanel->isVisible());
    advance(0.3);
    pressBack();
    advance(0.25);
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
    EXPECT_TRUE(s->probe().view.centreTile->isVisible());
    EXPECT_EQ(s->phase(), PlayPhase::Playing);

    // With the hourglass up the key does nothing.
    advance(0.3);
    // A plain empty node will do, since the test needs no more than a pointer in the app that is
    // not null. The scene holds the node as its child.
    engine::Node* hourglass = s->addChild(engine::Node::create<engine::Node>());
    app->hourglassOverlay = hourglass;
    pressBack();
    advance(0.25);
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
    // The pointer has to be cleared by hand, or the back press after the game would be ignored as
    // well.
    app->hourglassOverlay = nullptr;

    // After the game the key is the results' quit button.
    s->gameover(false);
    EXPECT_EQ(s->phase(), PlayPhase::Ended);
    advance(1.0);
    pressBack();
    advance(0.25);
    // The title scene is running now, so game() finds no play scene and s must not be touched
    // again.
    EXPECT_EQ(game(), nullptr);
    EXPECT_EQ(runningScene()->getSceneTag(), SceneTags::title);
}

TEST_F(PanelTest, ClosingThePanelRestoresExactlyTheLockedRows) {
    PlayScene* s = startLevel(3);
    pressStart();
    // A locked row takes three separate steps here: the numbers on its tiles, the lock in the
    // board's state, and the icon shown in place of the row's label.
    s->presetRow(PlayScene::Left, {1, 1, 1, 1, 1, 1, 1});
    s->setDirectionLocked(PlayScene::Left, true);
    s->showUILock(true, s->probe().view.labelLeft);
    pressButton(s->probe().hud.settingsButton);
    // Under the panel both the icon and the label are hidden, so what is visible cannot tell which
    // of them to bring back. Closing has to choose row by row: the icon for Left, the label for
    // Up.
    EXPECT_FALSE(s->probe().view.lockIconLeft->isVisible());
    EXPECT_FALSE(s->probe().view.labelLeft->isVisible());
    advance(0.3);
    // The settings button also closes the panel that it opened.
    pressButton(s->probe().hud.settingsButton);
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
    EXPECT_TRUE(s->probe().view.lockIconLeft->isVisible());
    EXPECT_FALSE(s->probe().view.labelLeft->isVisible());
    EXPECT_TRUE(s->probe().view.labelUp->isVisible());
    EXPECT_FALSE(s->probe().view.lockIconUp->isVisible());
    // The tiles come back as they were: numbers shown, places empty.
    EXPECT_TRUE(s->probe().view.rowLeft[0]->numberSkeleton->isVisible());
    EXPECT_TRUE(s->probe().view.rowUp[0]->blankSkeleton->isVisible());
    EXPECT_FALSE(s->probe().view.rowUp[0]->numberSkeleton->isVisible());
}

TEST_F(PanelTest, PanelRestartAndQuitLeaveTheScene) {
    PlayScene* s = startLevel(3);
    pressStart();
    pressButton(s->probe().hud.settingsButton);
    advance(0.3);
    pressButton(s->probe().panel.panelRestartButton);
    PlayScene* again = game();
    ASSERT_NE(again, nullptr);
    // Restart builds a new scene instead of resetting the old one. From here the buttons must be
    // reached through the new pointer, and the level index has to carry over.
    ASSERT_NE(again, s);
    EXPECT_EQ(again->probe().levelIndex, 3);
    // A restarted level begins at its pre-game panel again, so START is needed before the settings
    // button can open the pause panel.
    pressStart();
    pressButton(again->probe().hud.settingsButton);
    advance(0.3);
    pressButton(again->probe().panel.panelQuitButton);
    EXPECT_EQ(runningScene()->getSceneTag(), SceneTags::title);
}

TEST_F(PanelTest, TogglesFlipTheirSettingAndNeverStartASwipe) {
    // Pointers to members let one loop check three switches: each case names the toggle in the
    // Hud, the setting it flips in the app and the skin it wears when off.
    struct Case {
        const char* name;
        engine::SkeletonAnimation* Hud::*toggle;
        bool GameApp::*setting;
        const char* offSkin;
    };
    const Case cases[] = {
        {"music", &Hud::musicToggle, &GameApp::musicOn, "musicOff"},
        {"sfx", &Hud::sfxToggle, &GameApp::sfxOn, "sfxOff"},
        {"vibrate", &Hud::vibrateToggle, &GameApp::hapticsOn, "vibrateOff"},
    };
    PlayScene* s = startLevel(3);
    pressStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SkeletonAnimation* toggle = s->probe().hud.*c.toggle;
        ASSERT_NE(toggle, nullptr);
        // Each setting must start switched on, otherwise the flip below would turn it on and the
        // check for the off skin would mean nothing.
        ASSERT_TRUE(app->*c.setting);
        // The touch starts on the toggle and drags far enough for a swipe.
        const engine::Vec2 start = centreOf(toggle);
        touchBegan(start);
        touchMoved(start + engine::Vec2(0.0f, 600.0f));
        // The finger lifts 600 units above the toggle, yet the toggle still flips, because the
        // touch belongs to the control it began on. The board must see none of it: no tile in the
        // upper row and lastDirection still at -1.
        touchEnded(start + engine::Vec2(0.0f, 600.0f));
        advance(0.6);
        EXPECT_FALSE(app->*c.setting);
        EXPECT_EQ(skinOf(toggle), c.offSkin);
        EXPECT_EQ(BoardView::occupiedCount(s->probe().view.rowUp), 0);
        EXPECT_EQ(s->board.lastDirection, -1);
    }
    // The panel's own buttons follow the switches too.
    EXPECT_EQ(skinOf(s->probe().panel.panelMusicToggle), "musicOff");
    EXPECT_EQ(skinOf(s->probe().panel.panelSfxToggle), "sfxOff");
    // The switch has to reach the saved settings too, not just the field in the running app.
    EXPECT_FALSE(SavedState::musicOn());

    // A touch on empty board space may still become a swipe.
    swipe(PlayScene::Up);
    settle();
    EXPECT_EQ(BoardView::occupiedCount(s->probe().view.rowUp), 1);
    EXPECT_EQ(missingAssets(), 0);
}

class TabletPanelTest : public PanelTest {
protected:
    // 1536 by 2048 is a 3:4 screen, which the app treats as a tablet shape.
    engine::Size frameSize() const override { return engine::Size(1536.0f, 2048.0f); }
};

TEST_F(TabletPanelTest, NoInGameTogglesButThePausePanelStillSwitches) {
    ASSERT_TRUE(app->isiPadAspect());
    PlayScene* s = startLevel(3);
    // On this shape the toggles are never made, so the pointers are null and not merely hidden.
    // Code that touches them has to check first.
    EXPECT_EQ(s->probe().hud.musicToggle, nullptr);
    EXPECT_EQ(s->probe().hud.sfxToggle, nullptr);
    EXPECT_EQ(s->probe().hud.vibrateToggle, nullptr);
    EXPECT_TRUE(s->probe().hud.inGameToggles.empty());
    pressStart();
    pressButton(s->probe().hud.settingsButton);
    advance(0.3);
    pressButton(s->probe().panel.panelMusicToggle);
    EXPECT_FALSE(app->musicOn);
    EXPECT_EQ(skinOf(s->probe().panel.panelMusicToggle), "musicOff");
    // The second switch needs this pause, since a press is held back while the effect of the last
    // one finishes.
    advance(0.3);
    pressButton(s->probe().panel.panelSfxToggle);
    EXPECT_FALSE(app->sfxOn);
    EXPECT_EQ(skinOf(s->probe().panel.panelSfxToggle), "sfxOff");
    // Still paused: the switches do not close the panel.
    EXPECT_TRUE(s->probe().panel.pausePanel->isVisible());
    EXPECT_EQ(missingAssets(), 0);
}

class TallPanelTest : public PanelTest {
protected:
    // 2340 / 1080 is about 2.17, tall enough for the app's long-screen layout.
    engine::Size frameSize() const override { return engine::Size(1080.0f, 2340.0f); }
};

TEST_F(TallPanelTest, TallScreensGetTheSquaresAndWiderToggles) {
    ASSERT_TRUE(app->isXAspect());
    PlayScene* s = startLevel(3);
    EXPECT_EQ(s->probe().background.frameSquares.size(), 36u);
    ASSERT_NE(s->probe().hud.vibrateToggle, nullptr);
    // The screen is 1080 wide, so 540 is its middle: vibrate sits there and sfx lies halfway
    // between it and music.
    EXPECT_NEAR(centreOf(s->probe().hud.vibrateToggle).x, 540.0f, 1.0f);
    EXPECT_NEAR(s->probe().hud.vibrateToggle->getBoundingBox().size.width,
                1.25f * s->probe().view.tileSize.width, 1.0f);
    const float sfxX = centreOf(s->probe().hud.sfxToggle).x;
    EXPECT_NEAR(sfxX,
                0.5f * (centreOf(s->probe().hud.vibrateToggle).x + centreOf(s->probe().hud.musicToggle).x),
                1.0f);
    // The toggles sit between the bottom row and the lower squares.
    EXPECT_GT(centreOf(s->probe().hud.vibrateToggle).y, 0.15f * 2340.0f);
    EXPECT_LT(centreOf(s->probe().hud.vibrateToggle).y,
              s->probe().view.rowDown[0]->blankSkeleton->getPositionY());
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(PanelTest, ThirdTutorialLevelStartsAtOnceOnItsPresetBoard) {
    PlayScene* s = startLevel(2);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
    // Index 1 of the lock array is the right-hand row, and its icon must stand in for its label
    // from the first frame.
    EXPECT_TRUE(s->board.locked[1]);
    EXPECT_TRUE(s->probe().view.lockIconRight->isVisible());
    EXPECT_FALSE(s->probe().view.labelRight->isVisible());
    std::vector<int> bottom;
    for (const GameTile* tile : s->probe().view.rowDown)
        bottom.push_back(tile->tileNumber);
    EXPECT_EQ(bottom, (std::vector<int>{3, -2, -1, 1, 3, 2, 0}));
    // The label shows the sum of the tiles above: 3 - 2 - 1 + 1 + 3 + 2 + 0 = 6. The 5 in the
    // centre is exactly what the row lacks to reach 11.
    EXPECT_EQ(s->probe().view.labelDown->getString(), "6/11");
    EXPECT_EQ(s->probe().view.centreTile->tileNumber, 5);
    // The first HUD icon points at the tile range (how it stands out: RangeIconSquareTest).
    ASSERT_FALSE(s->probe().hud.modeIconSquares.empty());
    // The cast gives null both for a missing child and for one that is not a sprite, so the next
    // check covers both.
    const auto* rangeIcon = dynamic_cast<const engine::Sprite*>(
        s->probe().hud.modeIconSquares[0]->getChildByTag(PlayScene::kIconTag));
    ASSERT_NE(rangeIcon, nullptr);
    ASSERT_NE(rangeIcon->getSpriteFrame(), nullptr);
    EXPECT_EQ(rangeIcon->getSpriteFrame()->getName(), "minMax.png");
    EXPECT_TRUE(s->probe().hud.modeIconSquares[0]->isVisible());
    // A second look after a while catches a panel that opens late.
    advance(1.0);
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(PanelTest, FirstTutorialLevelHidesItsFirstIcon) {
    PlayScene* s = startLevel(0);
    ASSERT_FALSE(s->probe().hud.modeIconSquares.empty());
    // The icon is made but hidden, so the list still has its first entry and code that indexes it
    // keeps working.
    EXPECT_FALSE(s->probe().hud.modeIconSquares[0]->isVisible());
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
}

TEST_F(PanelTest, CardsFollowTheModesOfTheGoalType) {
    struct Case {
        int goalType;
        std::vector<std::string> texts;
    };
    // Types 13 and 19 join two modes and so need two cards, while type 4 is a single mode with one
    // card. The texts are listed in the order the cards must have.
    const std::vector<Case> cases = {
        {13, {"TUTE_PANIC", "TUTE_DETONATOR"}},
        {19, {"TUTE_SURVIVAL", "TUTE_COMPACTOR"}},
        {4, {"TUTE_SELECTOR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goalType);
        // The goal fields are set directly, so a type can be tried whether or not a campaign level
        // uses it. Level index 30 is clear of the tutorial levels, which skip the panel.
        app->currentGoalType = c.goalType;
        app->currentGoalValue = 0;
        app->currentGoalTime = 0;
        app->currentLevelIndex = 30;
        PlayScene* s = startScene();
        ASSERT_EQ(s->probe().panel.modeCards.size(), c.texts.size());
        ASSERT_EQ(s->probe().hud.modeIconSquares.size(), c.texts.size());
        // For a single mode the second value goes unused, because the loop runs over the expected
        // texts.
        const auto [first, second] = PlayScene::modesForGoalType(c.goalType);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // A card keeps its text label under tag 3. Changing that tag would make this lookup
            // return null.
            auto* text = dynamic_cast<engine::Label*>(s->probe().panel.modeCards[i]->getChildByTag(3));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->getString(), c.texts[i]);
            EXPECT_LE(text->getStringNumLines(), 3);
            // Icons and cards share one order, so the square at i must have the colour of the mode
            // whose text is on card i.
            EXPECT_EQ(s->probe().hud.modeIconSquares[i]->getColor(),
                      GoalTypes::getColourForGoalType(i == 0 ? first : second));
        }
        // Two cards: the first above the second.
        if (s->probe().panel.modeCards.size() == 2) {
            EXPECT_GT(s->probe().panel.modeCards[0]->getPositionY(),
                      s->probe().panel.modeCards[1]->getPositionY());
        }
    }
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(PanelTest, LongInstructionTextsShrinkToThreeLinesAndForcedBreaksStop) {
    // The texts must be replaced before startLevel, because the labels are laid out while the
    // scene is being built.
    host.texts["TUTE_SCOREATTACK"] = "SWIPE TILES INTO THE ROWS AND MAKE EVERY ROW ADD UP TO ELEVEN TO SCORE "
                                     "POINTS BEFORE THE BOARD FILLS";
    host.texts["TUTE_SURVIVAL"] = "ONE\nTWO\nTHREE\nFOUR\nFIVE";
    PlayScene* s = startLevel(3);
    auto* text = dynamic_cast<engine::Label*>(s->probe().panel.modeCards[0]->getChildByTag(3));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getStringNumLines(), 3);
    // Smaller, with the wrap widened by as much, so the text still fits across the card.
    const float cardScale = s->probe().panel.modeCards[0]->getScaleX();
    // The label's box is measured inside the card, so it is multiplied by the card's scale before
    // it is compared with the card's own box. The factor 1.02 allows for rounding.
    EXPECT_LE(text->getBoundingBox().size.width * cardScale,
              1.02f * s->probe().panel.modeCards[0]->getBoundingBox().size.width);
    // A wrap width well beyond the card shows that the text was really scaled down: at full size,
    // lines that long would run over the edges.
    EXPECT_GT(text->getMaxLineWidth(), 1.5f * s->probe().panel.modeCards[0]->getBoundingBox().size.width);

    // A text that can never fit stops shrinking at the smallest size instead of looping.
    PlayScene* survival = startLevel(11);
    auto* forced = dynamic_cast<engine::Label*>(survival->probe().panel.modeCards[0]->getChildByTag(3));
    ASSERT_NE(forced, nullptr);
    // Four line breaks make five lines at whatever size, so the limit of three cannot be met and
    // shrinking has to give up with a scale above zero.
    EXPECT_EQ(forced->getStringNumLines(), 5);
    EXPECT_GT(forced->getScaleX(), 0.0f);
}

TEST_F(PanelTest, LevelNumbersAboveNineSitOnAWideSquare) {
    // Indexes count from zero: 8 shows as level 9, the last with one digit, and 11 shows as level
    // 12.
    for (int index : {8, 11}) {
        SCOPED_TRACE(index);
        PlayScene* s = startLevel(index);
        const engine::Size size = s->probe().hud.levelNumberSquare->getContentSize();
        if (index + 1 > 9) {
            EXPECT_GT(size.width, size.height);
        } else {
            EXPECT_EQ(size.width, size.height);
        }
        // The number is found by position, not by tag, so it must stay the first child of its
        // square.
        auto* number =
            dynamic_cast<engine::Label*>(s->probe().hud.levelNumberSquare->getChildren().front().get());
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), std::to_string(index + 1));
    }
}

TEST_F(PanelTest, InspectableControlsNameTheVisibleButtons) {
    PlayScene* s = startLevel(3);
    std::vector<std::string> names;
    for (const auto& [name, node] : s->tappableControls())
        names.push_back(name);
    for (const char* expected : {"settingsButton", "musicToggle", "startButton", "panelQuitButton"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // This goes into play without a tap on START, so that gameover has a running game to end.
    s->startPlayAtOnce();
    s->gameover(true);
    names.clear();
    // The controls are asked for again because winning brings up the results, whose next button
    // was not expected before.
    for (const auto& [name, node] : s->tappableControls())
        names.push_back(name);
    EXPECT_NE(std::find(names.begin(), names.end(), "resultsNextButton"), names.end());
}

} // namespace

namespace {

class ForeignPanelTest : public PanelTest {
protected:
    void beforeLaunch() override {
        // The base set-up runs first, so the language and the long caption below replace whatever
        // it put there.
        PanelTest::beforeLaunch();
        host.language = "fr";
        host.texts["LEVEL"] = "NIVEAU DE LA CAMPAGNE";
    }
};

TEST_F(ForeignPanelTest, CaptionsShrinkToTheirTabs) {
    ASSERT_TRUE(app->isForeignLanguage());
    PlayScene* s = startLevel(3);
    // In the tab's own space: fitted to 0.925 of it, then made 0.8 as large for the language.
    const float captionWidth =
        s->probe().hud.levelCaption->getContentSize().width * s->probe().hud.levelCaption->getScaleX();
    // Together the two factors give 0.8 * 0.925 = 0.74 of the tab's width. The replaced caption is
    // long enough to need shrinking, so its width can be checked exactly and not just against a
    // limit.
    EXPECT_NEAR(captionWidth, 0.8f * 0.925f * s->probe().hud.levelTab->getContentSize().width, 0.5f);
    const float goalWidth = s->probe().hud.goalCaption->getBoundingBox().size.width;
    // This caption has just an upper limit, since a text that already fits need not fill its tab.
    EXPECT_LE(goalWidth, 0.925f * s->probe().hud.progressTab->getBoundingBox().size.width + 0.5f);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(PanelTest, SettingsOverTheTutorialHideItAndBringItBack) {
    PlayScene* s = startLevel(0);
    advance(1.5);
    // The overlay takes a moment to appear, and its pointer must be set before the settings can be
    // tested over it.
    ASSERT_NE(s->probe().tutorial.tutorialOverlay, nullptr);
    ASSERT_TRUE(s->probe().tutorial.tutorialOverlay->isVisible());
    pressButton(s->probe().hud.settingsButton);
    EXPECT_TRUE(s->probe().panel.pausePanel->isVisible());
    EXPECT_FALSE(s->probe().tutorial.tutorialOverlay->isVisible());
    // A tutorial level is already under way, so the panel offers restart and not START, although
    // no START was ever tapped.
    EXPECT_TRUE(s->probe().panel.panelRestartButton->isVisible());
    EXPECT_FALSE(s->probe().panel.startButton->isVisible());
    advance(0.3);
    // Closing goes back to the tutorial, never to START.
    tap({540.0f, 900.0f});
    EXPECT_FALSE(s->probe().panel.pausePanel->isVisible());
    EXPECT_TRUE(s->probe().tutorial.tutorialOverlay->isVisible());
    EXPECT_EQ(s->phase(), PlayPhase::Tutorial);
    EXPECT_TRUE(s->probe().view.centreTile->isVisible());
}

} // namespace

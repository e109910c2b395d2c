// The scripted tutorial from the keyboard: Enter or Space on a resting text panel goes on exactly
// as a tap there does; the swipe steps still want their swipe; a focused control keeps its key.
#include <gtest/gtest.h>

#include <ostream>

#include "app/GameApp.h"
#include "tutorial/TutorialFixture.h"

namespace engine {
// Readable key names in test names and failure messages; found by argument-dependent lookup.
inline void PrintTo(KeyCode key, std::ostream* os) { *os << (key == KeyCode::Enter ? "Enter" : "Space"); }
} // namespace engine

namespace {

class KeyboardTutorial : public TutorialFixture, public ::testing::WithParamInterface<engine::KeyCode> {
protected:
    void press(engine::KeyCode key) { backend->key(key); }
};

TEST_P(KeyboardTutorial, TheKeyMovesARestingPanelOnByOneStep) {
    startLevel(0);
    waitForRestingPanel();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 0);
    const size_t soundsBefore = startedSounds().size();

    // Twice in one frame: the second press lands on a sliding panel and is swallowed, as a tap.
    press(GetParam());
    press(GetParam());
    advance(0.3);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 1);
    EXPECT_EQ(startedSounds().size(), soundsBefore + 1) << "one press sound";
    waitForRestingPanel();
    press(GetParam());
    advance(0.3);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 2);
}

TEST_P(KeyboardTutorial, ASwipeStepWaitsForItsSwipeAndTheEndOfTheLevelTakesTheKey) {
    startLevel(0);
    waitForRestingPanel();
    for (int guard = 0; guard < 10 && scene->probe().tutorial.tutorialStep != 4; ++guard) {
        press(GetParam());
        advance(0.3);
        waitForRestingPanel();
    }
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 4) << "the keys did not reach the first swipe";
    press(GetParam());
    advance(1.0);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 4) << "a key passed a swipe step";

    // Swipes where the script asks for them, the keys for every text between them.
    swipe(PlayScene::Up);
    for (int guard = 0; guard < 40 && !scene->gameEnded(); ++guard) {
        settle();
        if (panelShowing()) waitForRestingPanel();
        const int step = scene->probe().tutorial.tutorialStep;
        if (step == 8)
            swipe(PlayScene::Right);
        else if (step == 13)
            swipe(PlayScene::Left);
        else
            press(GetParam());
        advance(0.3);
    }
    EXPECT_TRUE(scene->gameEnded());
    EXPECT_TRUE(scene->probe().gameWon);
}

TEST_P(KeyboardTutorial, AFocusedControlTakesTheKeyInsteadOfThePanel) {
    startLevel(0);
    waitForRestingPanel();
    const bool musicBefore = app->musicOn;
    for (int guard = 0; guard < 8 && scene->keyFocus->focusedName() != "musicToggle"; ++guard) {
        backend->key(engine::KeyCode::Tab);
        tick();
    }
    ASSERT_EQ(scene->keyFocus->focusedName(), "musicToggle");
    press(GetParam());
    advance(0.6);
    EXPECT_NE(app->musicOn, musicBefore);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardTutorial, ::testing::Values(engine::KeyCode::Enter, engine::KeyCode::Space),
                         [](const ::testing::TestParamInfo<engine::KeyCode>& info) {
                             return info.param == engine::KeyCode::Enter ? "Enter" : "Space";
                         });

} // namespace

// The game played from the keyboard alone: from the title to a level's START, and through the
// pause panel, with Tab, the arrow keys, Enter and Space.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "menus/MenuScenes.h"
#include "menus/TitleScene.h"
#include "support/GameFixture.h"

namespace {

class KeyboardPlay : public GameFixture {
protected:
    bool launchInSetUp() const override { return false; }
    void SetUp() override {
        GameFixture::SetUp();
        menus::installMenuScenes(); // the splash first, as the front ends start
        engine::settingsStore().setInt("oeerf003", 7 * 10); // a returning player: then the title
        launch();
        advance(3.0);
    }
    void TearDown() override {
        GameApp::firstSceneFactory = nullptr;
        GameFixture::TearDown();
    }
    void press(engine::KeyCode key) {
        backend->key(key);
        // A pressed button plays its press before it acts; a focus move shows at once.
        const bool presses = key == engine::KeyCode::Enter || key == engine::KeyCode::Space;
        advance(presses ? 0.6 : 1.0 / 60.0);
    }
    template <class S> S* running() { return dynamic_cast<S*>(runningScene()); }

    /// Presses key until the scene's focus is on name; false when a whole round never gets there.
    template <class S> bool focusOn(const std::string& name, engine::KeyCode key = engine::KeyCode::Tab) {
        for (int i = 0; i < 30; ++i) {
            S* scene = running<S>();
            if (!scene) return false;
            if (scene->keyFocus->focusedName() == name) return true;
            press(key);
        }
        return false;
    }
};

TEST_F(KeyboardPlay, FromTheTitleToALevelsStartAndThroughThePausePanel) {
    TitleScene* title = running<TitleScene>();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->visiblePageName(), "title");

    // Tab goes once round every visible control of the page and comes back to the first.
    press(engine::KeyCode::Tab);
    const std::string first = title->keyFocus->focusedName();
    ASSERT_FALSE(first.empty());
    std::set<std::string> seen{first};
    for (int i = 0; i < 10; ++i) {
        press(engine::KeyCode::Tab);
        if (title->keyFocus->focusedName() == first) break;
        EXPECT_TRUE(seen.insert(title->keyFocus->focusedName()).second) << "twice before the round ends";
    }
    EXPECT_EQ(seen.size(), 5u) << "levels, endless, options, credits and daily";
    EXPECT_EQ(title->keyFocus->focusedName(), first);

    ASSERT_TRUE(focusOn<TitleScene>("levelsButton", engine::KeyCode::Down));
    press(engine::KeyCode::Enter);
    ASSERT_EQ(title->visiblePageName(), "levels");
    EXPECT_EQ(title->keyFocus->focusedName(), "") << "a new page starts without a focus";

    ASSERT_TRUE(focusOn<TitleScene>("levelSquare1", engine::KeyCode::Right));
    press(engine::KeyCode::Space);
    advance(2.0);
    GameScene* game = running<GameScene>();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->phase(), PlayPhase::PreGame);

    // Enter presses START with nothing focused.
    press(engine::KeyCode::Enter);
    advance(2.0);
    ASSERT_EQ(game->phase(), PlayPhase::Playing);

    // On the live board the arrow keys are the board's; Tab still reaches the settings button.
    press(engine::KeyCode::Right);
    EXPECT_EQ(game->keyFocus->focusedName(), "");
    ASSERT_TRUE(focusOn<GameScene>("settingsButton"));
    press(engine::KeyCode::Enter);
    ASSERT_EQ(game->phase(), PlayPhase::Paused);

    // On the panel the arrows move the focus: toggle the music, close the panel.
    const bool musicBefore = GameApp::get()->musicOn;
    ASSERT_TRUE(focusOn<GameScene>("panelMusicToggle", engine::KeyCode::Left));
    press(engine::KeyCode::Enter);
    EXPECT_NE(GameApp::get()->musicOn, musicBefore);
    ASSERT_TRUE(focusOn<GameScene>("settingsButton", engine::KeyCode::Up));
    press(engine::KeyCode::Enter);
    EXPECT_EQ(game->phase(), PlayPhase::Playing);

    // And quit from the panel to the title.
    ASSERT_TRUE(focusOn<GameScene>("settingsButton"));
    press(engine::KeyCode::Enter);
    ASSERT_TRUE(focusOn<GameScene>("panelQuitButton", engine::KeyCode::Down));
    press(engine::KeyCode::Enter);
    advance(3.0);
    EXPECT_NE(running<TitleScene>(), nullptr);
    EXPECT_EQ(missingAssets(), 0);
}

} // namespace

// The game played from the keyboard alone: from the title to a level's START, and through the
// pause panel, with Tab, the arrow keys, Enter and Space; where the focus is after a press.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "app/GameApp.h"
#include "board/InstructionPanel.h"
#include "board/PlayScene.h"
#include "engine/graphics/LayerColor.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "host/CrossPlat.h"
#include "menus/MenuScenes.h"
#include "menus/TitleScene.h"
#include "support/GameFixture.h"

namespace {

class KeyboardPlay : public GameFixture {
protected:
    bool launchInSetUp() const override { return false; }
    void SetUp() override {
        GameFixture::SetUp();
        menus::installMenuScenes();                         // the splash first, as the front ends start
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
    /// Focuses name with Tab and presses it with Enter.
    template <class S> void pressControl(const std::string& name) {
        ASSERT_TRUE(focusOn<S>(name)) << name;
        press(engine::KeyCode::Enter);
    }

    /// The focus mark is drawn, and over the focused control.
    static void expectMarkOver(const KeyboardFocus& focus, const engine::Node* control) {
        const engine::LayerColor* mark = focus.mark();
        ASSERT_NE(mark, nullptr);
        for (const engine::Node* n = mark; n; n = n->getParent())
            EXPECT_TRUE(n->isVisible());
        const engine::Rect box =
            control->getParent()->nodeToWorldTransform().applyToRect(control->getBoundingBox());
        const engine::Rect marked =
            mark->getParent()->nodeToWorldTransform().applyToRect(mark->getBoundingBox());
        EXPECT_TRUE(marked.containsPoint(engine::Vec2(box.getMinX(), box.getMinY())) &&
                    marked.containsPoint(engine::Vec2(box.getMaxX(), box.getMaxY())))
            << "the mark is not round the control";
    }
    static bool markShown(const KeyboardFocus& focus) { return focus.mark() && focus.mark()->isVisible(); }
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
    PlayScene* game = running<PlayScene>();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->phase(), PlayPhase::PreGame);

    // Enter presses START with nothing focused.
    press(engine::KeyCode::Enter);
    advance(2.0);
    ASSERT_EQ(game->phase(), PlayPhase::Playing);

    // On the live board the arrow keys are the board's; Tab still reaches the settings button.
    press(engine::KeyCode::Right);
    EXPECT_EQ(game->keyFocus->focusedName(), "");
    ASSERT_TRUE(focusOn<PlayScene>("settingsButton"));
    press(engine::KeyCode::Enter);
    ASSERT_EQ(game->phase(), PlayPhase::Paused);

    // On the panel the arrows move the focus: toggle the music, close the panel.
    const bool musicBefore = GameApp::get()->musicOn;
    ASSERT_TRUE(focusOn<PlayScene>("panelMusicToggle", engine::KeyCode::Left));
    press(engine::KeyCode::Enter);
    EXPECT_NE(GameApp::get()->musicOn, musicBefore);
    ASSERT_TRUE(focusOn<PlayScene>("settingsButton", engine::KeyCode::Up));
    press(engine::KeyCode::Enter);
    EXPECT_EQ(game->phase(), PlayPhase::Playing);

    // And quit from the panel to the title.
    ASSERT_TRUE(focusOn<PlayScene>("settingsButton"));
    press(engine::KeyCode::Enter);
    ASSERT_TRUE(focusOn<PlayScene>("panelQuitButton"));
    press(engine::KeyCode::Enter);
    advance(3.0);
    EXPECT_NE(running<TitleScene>(), nullptr);
    EXPECT_EQ(missingAssets(), 0);
}

// A press leaves the focus on its control when the control is still on screen, so the same key
// presses it again: a toggle, a page arrow, the calendar's button.
struct KeptFocusCase {
    const char* name;
    const char* pageButton; ///< the title page's button that opens the page
    const char* control;
};

void PrintTo(const KeptFocusCase& c, std::ostream* os) {
    *os << c.name;
}

class KeptFocus : public KeyboardPlay, public ::testing::WithParamInterface<KeptFocusCase> {
protected:
    /// What a press of the case's control changes.
    std::string observed(const TitleScene& title) const {
        const std::string control = GetParam().control;
        if (control == "musicRow") return GameApp::get()->musicOn ? "music on" : "music off";
        if (control == "pageLeftButton") return "page " + std::to_string(title.probe().levels.currentPage);
        return title.probe().training.calendarNode ? "calendar open" : "calendar closed";
    }
};

TEST_P(KeptFocus, OnAControlThatStaysTheSameKeyPressesItAgain) {
    const KeptFocusCase& c = GetParam();
    TitleScene* title = running<TitleScene>();
    ASSERT_NE(title, nullptr);
    pressControl<TitleScene>(c.pageButton);
    if (std::string(c.pageButton) == "dailyButton") {
        Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, 2026, 12, 26);
        advance(0.5);
    }
    ASSERT_TRUE(focusOn<TitleScene>(c.control));
    const engine::Node* control = nullptr;
    for (const auto& [name, node] : title->tappableControls())
        if (name == c.control) control = node;
    ASSERT_NE(control, nullptr);

    std::vector<std::string> seen{observed(*title)};
    for (engine::KeyCode key : {engine::KeyCode::Enter, engine::KeyCode::Space}) {
        press(key);
        seen.push_back(observed(*title));
        EXPECT_NE(seen[seen.size() - 1], seen[seen.size() - 2]) << "the press did nothing";
        EXPECT_EQ(title->keyFocus->focusedName(), c.control);
        expectMarkOver(*title->keyFocus, control);
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, KeptFocus,
                         ::testing::Values(KeptFocusCase{"optionsToggle", "optionsButton", "musicRow"},
                                           KeptFocusCase{"levelPageArrow", "levelsButton", "pageLeftButton"},
                                           KeptFocusCase{"calendar", "dailyButton", "calendarButton"}),
                         [](const ::testing::TestParamInfo<KeptFocusCase>& info) { return info.param.name; });

TEST_F(KeyboardPlay, AControlThatGoesTakesTheFocusWithItForGood) {
    TitleScene* title = running<TitleScene>();
    ASSERT_NE(title, nullptr);
    pressControl<TitleScene>("levelsButton");
    ASSERT_EQ(title->visiblePageName(), "levels");
    EXPECT_EQ(title->keyFocus->focusedName(), "");
    EXPECT_FALSE(markShown(*title->keyFocus)) << "a mark left where the button was";

    // Back on the title page the button shows again, but a page comes back unfocused.
    pressBack();
    advance(1.0);
    ASSERT_EQ(title->visiblePageName(), "title");
    EXPECT_EQ(title->keyFocus->focusedName(), "");
    EXPECT_FALSE(markShown(*title->keyFocus));
    press(engine::KeyCode::Tab);
    EXPECT_FALSE(title->keyFocus->focusedName().empty()) << "Tab starts the focus again";
}

TEST_F(KeyboardPlay, OnThePausePanelTheFocusStaysWhereThePressLeftIt) {
    pressControl<TitleScene>("levelsButton");
    pressControl<TitleScene>("levelSquare1");
    advance(2.0);
    PlayScene* game = running<PlayScene>();
    ASSERT_NE(game, nullptr);

    // START goes with its panel: nothing is focused on the live board.
    pressControl<PlayScene>("startButton");
    advance(2.0);
    ASSERT_EQ(game->phase(), PlayPhase::Playing);
    EXPECT_EQ(game->keyFocus->focusedName(), "");
    EXPECT_FALSE(markShown(*game->keyFocus));

    // The settings button stays on screen: it opens the panel and, pressed again, closes it.
    pressControl<PlayScene>("settingsButton");
    ASSERT_EQ(game->phase(), PlayPhase::Paused);
    EXPECT_EQ(game->keyFocus->focusedName(), "settingsButton");

    const bool musicBefore = GameApp::get()->musicOn;
    ASSERT_TRUE(focusOn<PlayScene>("panelMusicToggle"));
    press(engine::KeyCode::Enter);
    EXPECT_NE(GameApp::get()->musicOn, musicBefore);
    press(engine::KeyCode::Enter);
    EXPECT_EQ(GameApp::get()->musicOn, musicBefore) << "the second press went nowhere";
    EXPECT_EQ(game->keyFocus->focusedName(), "panelMusicToggle");
    expectMarkOver(*game->keyFocus, game->probe().panel.panelMusicToggle);

    // Closing the panel takes its toggle away, and the focus with it.
    pressBack();
    advance(1.0);
    ASSERT_EQ(game->phase(), PlayPhase::Playing);
    EXPECT_EQ(game->keyFocus->focusedName(), "");
    EXPECT_FALSE(markShown(*game->keyFocus));
}

} // namespace

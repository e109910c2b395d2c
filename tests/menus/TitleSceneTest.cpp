/*
 * Drives the title scene as a player and the host would, with taps, the Back key and date answers,
 * and checks the result in the visible page, the scene's probe, the app state and the calls the
 * host recorded. The tests move time on by hand with advance or tick, so a short advance stops in
 * the middle of a button's press and a longer one runs it out. Touch is off during a press, and
 * the page changes only when the press is over. What the scene reads while it is set up, such as
 * captions, the language or the daily flags, has to be in place before it opens. The training page
 * also needs calendarDateReady, without which finishTrainingTransition stays on the title page.
 */
#include "MenuFixture.h"
#include "engine/graphics/Label.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "host/CrossPlat.h"
#include "support/CaseText.h"

namespace {

class TitleSceneTest : public MenuFixture {};

TEST_F(TitleSceneTest, SetUpShowsTheTitlePageWithFittedCaptionsAndMenuMusic) {
    TitleScene* menu = openMenu(5);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(sceneTag(), SceneTags::title);
    EXPECT_EQ(menu->visiblePageName(), "title");
    EXPECT_TRUE(menu->probe().touchEnabled);
    EXPECT_EQ(menu->probe().background.bgTiles.size(), 110u);
    EXPECT_EQ(menu->probe().background.frameSquares.size(), 36u);
    EXPECT_EQ(menu->probe().background.frameSquares[0]->getOpacity(), 150);
    EXPECT_EQ(app->bgmTrack, 0);
    EXPECT_NE(app->bgmAudioId, -1);

    // The buttons stand in a column, 1.35 heights apart; the daily button spans LEVELS to OPTIONS.
    const float bh = menu->probe().title.levelsButton->getBoundingBox().size.height;
    // The bounding box height already includes the button's scale, so the spacing is checked
    // against the size on the page and not that of the artwork.
    EXPECT_NEAR(menu->probe().title.levelsButton->getPositionY() -
                    menu->probe().title.endlessButton->getPositionY(),
                1.35f * bh, 0.01f);
    EXPECT_NEAR(menu->probe().title.optionsButton->getPositionY() -
                    menu->probe().title.creditsButton->getPositionY(),
                1.35f * bh, 0.01f);
    engine::Rect daily = menu->probe().title.dailyButton->getBoundingBox();
    EXPECT_NEAR(daily.getMaxY(), menu->probe().title.levelsButton->getBoundingBox().getMaxY(), 0.01f);
    EXPECT_NEAR(daily.getMinY(), menu->probe().title.optionsButton->getBoundingBox().getMinY(), 0.01f);
    // The daily button mirrors the column across the middle of a page 1080 wide: a column at x =
    // 300 would put it at 780.
    EXPECT_NEAR(menu->probe().title.dailyButton->getPositionX(),
                1080.0f - menu->probe().title.levelsButton->getPositionX(), 0.01f);

    // Every caption fits in 95 % of its button.
    for (engine::Label* caption : {menu->probe().title.levelsLabel, menu->probe().title.endlessLabel,
                                   menu->probe().title.optionsLabel, menu->probe().title.creditsLabel}) {
        // These captions are children of their buttons, so their boxes are measured in the
        // button's unscaled space and have to be compared with its content size, not with its
        // bounding box.
        const engine::Node* button = caption->getParent();
        EXPECT_LE(caption->getBoundingBox().size.width, 0.95f * button->getContentSize().width + 0.01f);
    }
    // The daily caption is not a child of its button but stands beside it on the page, so here the
    // button's bounding box is the right measure.
    EXPECT_LE(menu->probe().title.dailyLabel->getBoundingBox().size.width, 0.95f * daily.size.width + 0.01f);
}

TEST_F(TitleSceneTest, LongCaptionIsShrunkToItsButton) {
    // The text has to be replaced before openMenu, since the captions are fitted while the scene
    // is set up.
    host.texts["ENDLESS"] = "AN EXTREMELY LONG CAPTION FOR ENDLESS";
    TitleScene* menu = openMenu(5);
    const engine::Node* button = menu->probe().title.endlessButton;
    // The width must meet the limit, not just stay below it: the caption shrinks to exactly 95 %
    // of the button and no further.
    EXPECT_NEAR(menu->probe().title.endlessLabel->getBoundingBox().size.width,
                0.95f * button->getContentSize().width, 0.01f);
    EXPECT_LT(menu->probe().title.endlessLabel->getScale(), menu->probe().title.levelsLabel->getScale());
}

TEST_F(TitleSceneTest, ButtonsOpenTheirPagesAfterThePress) {
    // Pointers to members let one loop cover the buttons: each case names a field of the title
    // page's view and the page that its button has to open.
    struct Case {
        engine::Sprite* TitlePageView::*button;
        const char* page;
    };
    const Case cases[] = {{&TitlePageView::levelsButton, "levels"},
                          {&TitlePageView::optionsButton, "options"},
                          {&TitlePageView::endlessButton, "endless"},
                          {&TitlePageView::creditsButton, "credits"}};
    TitleScene* menu = openMenu(5);
    // Clears the sounds made so far, so that the music and set-up don't enter the counts below.
    soundsSince();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        engine::Sprite* button = menu->probe().title.*c.button;
        const engine::Vec2 home = button->getPosition();
        // tap takes a point in world space, so the position goes through the button's parent. The
        // tap is sent without running any time, which lets the next line see the state right after
        // the touch.
        tap(button->getParent()->convertToWorldSpace(home));
        EXPECT_FALSE(menu->probe().touchEnabled);
        // At 0.05 s the button is down and the page unchanged; 0.1 s later, 0.15 s in all, it is
        // back at its exact place and the page has changed.
        advance(0.05);
        EXPECT_LT(button->getPositionY(), home.y); // sunk
        EXPECT_EQ(menu->visiblePageName(), "title");
        advance(0.1);
        EXPECT_EQ(button->getPosition(), home);
        EXPECT_EQ(menu->visiblePageName(), c.page);
        EXPECT_TRUE(menu->probe().touchEnabled);
        EXPECT_EQ(audibleButtonSounds(), 1);
        // Every case has to begin on the title page, as the router would not serve a title button
        // while that page is hidden.
        menu->changeToTitle();
    }
}

TEST_F(TitleSceneTest, SecondTapWithinAPressIsRefused) {
    TitleScene* menu = openMenu(5);
    soundsSince();
    // Running only 0.05 s leaves the first press unfinished when the second tap arrives. That tap
    // is dropped, not queued: after another 0.3 s the page is still levels, and only one button
    // has sounded.
    tapNode(menu->probe().title.levelsButton, 0.05);
    tapNode(menu->probe().title.optionsButton, 0.3);
    EXPECT_EQ(menu->visiblePageName(), "levels");
    EXPECT_EQ(audibleButtonSounds(), 1);
    // Once the press has run, taps are served again.
    tapNode(menu->probe().levels.levelSelectBackButton);
    EXPECT_EQ(menu->visiblePageName(), "title");
}

TEST_F(TitleSceneTest, RouterServesOnlyTheFirstVisiblePage) {
    TitleScene* menu = openMenu(5);
    // Kept to compare with later: a served tap on the music row would flip the setting.
    const bool musicBefore = app->musicOn;
    // Two pages up at once: the title page comes first in the order, and the options page's
    // rows are not served even where no title button lies.
    menu->probe().pages.optionsPage->setVisible(true);
    tapNode(menu->probe().options.musicRow);
    tapNode(menu->probe().options.optionsBackButton);
    EXPECT_EQ(app->musicOn, musicBefore);
    EXPECT_TRUE(menu->isPageVisible(TitleScene::Page::Options));
    EXPECT_TRUE(menu->isPageVisible(TitleScene::Page::Title));

    // Options before the level select: a level-select square under an options row is not served.
    menu->probe().pages.titlePage->setVisible(false);
    menu->probe().pages.levelSelectPage->setVisible(true);
    // The options page is still up and comes before the level select, so the tap must not reach
    // the square, which would otherwise start a game.
    tapNode(menu->probe().levels.levelSquares[0]);
    EXPECT_TRUE(startedGames.empty());
}

TEST_F(TitleSceneTest, TapOnNothingDoesNothing) {
    TitleScene* menu = openMenu(5);
    soundsSince();
    // Touch must still be on afterwards: a tap that hits nothing may not begin a press, which
    // would block input.
    tap({5.0f, 960.0f});
    advance(0.2);
    EXPECT_EQ(menu->visiblePageName(), "title");
    EXPECT_TRUE(menu->probe().touchEnabled);
    EXPECT_TRUE(soundsSince().empty());
}

TEST_F(TitleSceneTest, BackKeyFromEveryPage) {
    // Each case opens its page by calling the scene directly, so the test covers the Back key
    // without depending on the buttons.
    struct Case {
        void (TitleScene::*open)();
        const char* page;
    };
    const Case cases[] = {{&TitleScene::changeToLevelSelect, "levels"},
                          {&TitleScene::changeToOptions, "options"},
                          {&TitleScene::changeToEndless, "endless"},
                          {&TitleScene::changeToCredits, "credits"},
                          {&TitleScene::finishTrainingTransition, "training"}};
    TitleScene* menu = openMenu(5);
    // Without this, finishTrainingTransition would show the host's message and stay on the title
    // page, and the last case would fail at its ASSERT.
    app->dailyProgress.calendarDateReady = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        (menu->*c.open)();
        ASSERT_EQ(menu->visiblePageName(), c.page);
        pressBack();
        advance(0.2);
        EXPECT_EQ(menu->visiblePageName(), "title");
    }
    EXPECT_EQ(host.count("showQuitAlert"), 0);

    // On the title page the Back key asks the host's quit dialog, and stays.
    pressBack();
    advance(0.2);
    EXPECT_EQ(host.count("showQuitAlert"), 1);
    EXPECT_EQ(menu->visiblePageName(), "title");
}

TEST_F(TitleSceneTest, BackKeyIgnoredDuringAPressAndWhileTheDateIsAwaited) {
    TitleScene* menu = openMenu(5);
    // The press is still running when Back comes. Had the key been kept for later, the menu would
    // return to the title once options had opened.
    tapNode(menu->probe().title.optionsButton, 0.05);
    pressBack();
    advance(0.3);
    EXPECT_EQ(menu->visiblePageName(), "options");

    auto overlay = engine::Node::create<engine::Node>();
    // The scene takes ownership of the node, and the app keeps only the plain pointer that
    // addChild returns.
    app->hourglassOverlay = menu->addChild(std::move(overlay), 10000);
    pressBack();
    advance(0.3);
    EXPECT_EQ(menu->visiblePageName(), "options");
    // The node is removed through the pointer first and the pointer cleared after that; otherwise
    // the app would go on holding a node the scene has let go.
    app->hourglassOverlay->removeFromParent();
    app->hourglassOverlay = nullptr;
    pressBack();
    advance(0.3);
    EXPECT_EQ(menu->visiblePageName(), "title");
}

TEST_F(TitleSceneTest, DailyButtonAsksTheHostForTheDateAndWaits) {
    TitleScene* menu = openMenu(5);
    const float labelY = menu->probe().title.dailyLabel->getPositionY();
    tap(menu->probe().pages.titlePage->convertToWorldSpace(menu->probe().title.dailyButton->getPosition()));
    advance(0.05);
    // The caption is no child of the button, so the press has to move both, and both have to come
    // back to where they were.
    EXPECT_LT(menu->probe().title.dailyLabel->getPositionY(), labelY); // the caption sinks with the button
    advance(0.15);
    EXPECT_EQ(menu->probe().title.dailyLabel->getPositionY(), labelY);
    EXPECT_EQ(host.count("calendarCheck"), 1);
    // Asking must also leave the ready flag down, so that an older answer can't open the page
    // before the new one arrives.
    EXPECT_FALSE(app->dailyProgress.calendarDateReady);
    // Nothing opens until the answer has been processed.
    EXPECT_EQ(menu->visiblePageName(), "title");

    // A failed check keeps the page and asks for the host's message.
    menu->finishTrainingTransition();
    EXPECT_EQ(menu->visiblePageName(), "title");
    EXPECT_EQ(host.count("showNoInternetToast"), 1);
}

TEST_F(TitleSceneTest, TrainingPageDressesTheBackgroundAndTitleRestoresIt) {
    TitleScene* menu = openMenu(5);
    app->dailyProgress.calendarDateReady = true;
    menu->finishTrainingTransition();
    EXPECT_EQ(menu->visiblePageName(), "training");
    // The dressed tiles are measured against the base scale and not against their current one.
    // Growing them by 1.25 from the current scale would add up with every visit, and the title
    // page could not restore them exactly.
    const float base = menu->probe().background.bgTileBaseScale;
    for (engine::Sprite* tile : menu->probe().background.bgTiles) {
        EXPECT_EQ(frameOf(tile), "bgBrainTraining.png");
        EXPECT_FLOAT_EQ(tile->getScale(), 1.25f * base);
    }
    tapNode(menu->probe().training.trainingBackButton);
    EXPECT_EQ(menu->visiblePageName(), "title");
    for (engine::Sprite* tile : menu->probe().background.bgTiles) {
        EXPECT_EQ(frameOf(tile), "bg11.png");
        EXPECT_FLOAT_EQ(tile->getScale(), base);
    }
}

TEST_F(TitleSceneTest, ComingBackFromADailyLevelShowsTheTrainingPage) {
    start(5);
    // Both flags have to be set before the scene starts: the first sends the new scene to the
    // training page, the second lets that page open. The scene clears isDailyMode itself, so the
    // next start is an ordinary one.
    app->isDailyMode = true;
    app->dailyProgress.calendarDateReady = true;
    handover::startTitleScene();
    tick();
    TitleScene* menu = title();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->visiblePageName(), "training");
    EXPECT_FALSE(app->isDailyMode);
    EXPECT_EQ(frameOf(menu->probe().background.bgTiles[0]), "bgBrainTraining.png");
}

TEST_F(TitleSceneTest, HostDateAnswerOpensTheTrainingPage) {
    TitleScene* menu = openMenu(5);
    tapNode(menu->probe().title.dailyButton);
    // Calls the platform's entry point directly, with null for the Java environment and class. The
    // answer is not acted on until the following tick, in the game's own frame.
    Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, 2026, 3, 14);
    tick();
    EXPECT_EQ(menu->visiblePageName(), "training");
    EXPECT_EQ(app->hourglassOverlay, nullptr);
}

struct SkinCase {
    const char* language;
    const char* skin;
};

// GoogleTest finds this overload by the argument's type and prints the case as readable text
// instead of raw bytes.
void PrintTo(const SkinCase& c, std::ostream* out) {
    *out << "{" << c.language << " -> " << c.skin << "}";
}

class TitleLogoSkin : public MenuFixture, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(TitleLogoSkin, FollowsTheLanguageCode) {
    // The skin is chosen while the scene is set up, so the language must be in place before
    // openMenu.
    host.language = GetParam().language;
    TitleScene* menu = openMenu(5);
    ASSERT_NE(menu->probe().title.titleLogo, nullptr);
    EXPECT_EQ(menu->probe().title.titleLogo->getSkinName(), GetParam().skin);
    EXPECT_EQ(menu->probe().title.titleLogo->getCurrentAnimationName(0), "idle");
    // The logo is scaled to 52.5 % of the page's width, 567 of 1080, whichever skin is on.
    EXPECT_NEAR(menu->probe().title.titleLogo->getBoundingBox().size.width, 0.525f * 1080.0f, 0.5f);
}

// "es-ru" must give Spanish, so the start of the code decides and not a language found further on.
// Chinese also needs its region, in both spellings, to pick the traditional skin, and a language
// without a skin, such as "nl", falls back to English. Test names may not contain hyphens, hence
// casetext::testName.
INSTANTIATE_TEST_SUITE_P(Languages, TitleLogoSkin,
                         ::testing::Values(SkinCase{"es", "spanish"}, SkinCase{"ru", "russian"},
                                           SkinCase{"it", "italian"}, SkinCase{"es-ru", "spanish"},
                                           SkinCase{"de", "german"}, SkinCase{"fr", "french"},
                                           SkinCase{"pt-BR", "portuguese"}, SkinCase{"ja", "japanese"},
                                           SkinCase{"ko", "korean"}, SkinCase{"zh-CN", "chinese"},
                                           SkinCase{"zh-TW", "chinese-traditional"},
                                           SkinCase{"zh-rTW", "chinese-traditional"},
                                           SkinCase{"en-GB", "english"}, SkinCase{"nl", "english"}),
                         [](const auto& info) { return casetext::testName(info.param.language); });

} // namespace

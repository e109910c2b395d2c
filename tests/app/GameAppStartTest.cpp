/*
 * Launches the app with different screens, languages and host abilities and checks what it has set
 * up: director, first scene, asset folders, scales, fonts, level table and texts. A launch takes
 * its inputs from the fixture, so a variation overrides frameSize() or beforeLaunch(), or changes
 * something and calls restartApp(). Screens and languages are test parameters, with a launch for
 * each value. GameApp::get() gives the one current instance; creating another destroys the earlier
 * one, so the fixture's app pointer has to be kept in step.
 */
#include <cmath>

#include "app/ScreenAdaptation.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/services/Analytics.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "support/CaseText.h"
#include "support/GameFixture.h"
#include "tile/GameTile.h"

namespace engine {
// Screens read as 768x1024 in test lists and failures; found by argument-dependent lookup.
static void PrintTo(const Size& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}
} // namespace engine

namespace {

using engine::Director;

// Uses the default launch: a 1080x1920 screen and the language en.
class GameAppStart : public GameFixture {};

TEST_F(GameAppStart, LaunchSetsUpTheEngineAndRunsTheFirstScene) {
    ASSERT_TRUE(launched);
    ASSERT_EQ(GameApp::get(), app);

    Director& director = Director::get();
    ASSERT_NE(director.getView(), nullptr);
    EXPECT_EQ(director.getView()->getTitle(), "Numbrel");
    EXPECT_FALSE(director.isDisplayStats());
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
    // Height over width, about 1.78 here, so a portrait screen gives more than 1.
    EXPECT_FLOAT_EQ(app->aspectRatio, 1920.0f / 1080.0f);

    ASSERT_NE(runningScene(), nullptr);
    EXPECT_EQ(runningScene()->getSceneTag(), SceneTags::splash);

    // Games services first (init, then the first-start sign-in), analytics after.
    ASSERT_GE(gamesServices->calls().size(), 2u);
    EXPECT_EQ(gamesServices->calls()[0].kind, engine::GamesServicesCall::Kind::Init);
    EXPECT_EQ(gamesServices->calls()[1].kind, engine::GamesServicesCall::Kind::SignIn);
    EXPECT_TRUE(engine::Analytics::isInitialised());

    EXPECT_TRUE(engine::SpriteFrameCache::get().isSheetLoaded("sprites.plist"));
    // The table is indexed from 0: 99 entries run to index 98, and levels[4] is the fifth.
    EXPECT_EQ(app->levels.size(), 99u);
    EXPECT_EQ(app->levels[4], (LevelStruct{8, 2500, 60}));
    EXPECT_EQ(app->currentGoalType, 0);
    EXPECT_EQ(app->endlessGoalType, 0);
    EXPECT_FALSE(app->isEndlessMode);
    EXPECT_FALSE(app->isDailyMode);
    EXPECT_EQ(app->levelPathCode, 1);
    EXPECT_EQ(app->dailyProgress.dailyLevels, (std::array<int32_t, 3>{-1, -1, -1}));
    EXPECT_EQ(app->dailyProgress.calendarYear, -1);
    EXPECT_EQ(app->dailyProgress.monthProgress, std::vector<int32_t>(31, 0));
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(GameAppStart, StartUpLogLinesInOrder) {
    std::vector<std::string> expected = {"screenwidth: 1080.00, screenheight: 1920.00", "Asset set is 1",
                                         "max texture size: 8192", "Language code: en"};
    // Collects just the wanted lines, in log order, so others may come between them. A line logged
    // twice or out of turn makes the comparison fail.
    std::vector<std::string> found;
    for (const std::string& line : logLines)
        for (const std::string& wanted : expected)
            if (line == wanted) found.push_back(line);
    EXPECT_EQ(found, expected);
}

TEST_F(GameAppStart, FirstSceneComesFromTheInstalledFactory) {
    // The factory belongs to the class and not to an instance, so it outlives the app that
    // restartApp() replaces and is in place when the new one picks its scene.
    GameApp::firstSceneFactory = [] {
        auto scene = engine::Node::create<engine::Scene>();
        scene->setSceneTag(SceneTags::title);
        return scene;
    };
    restartApp();
    // Cleared before the checks: a failed ASSERT leaves the test at once, and the factory would
    // stay behind for later tests.
    GameApp::firstSceneFactory = nullptr;
    ASSERT_NE(runningScene(), nullptr);
    EXPECT_EQ(runningScene()->getSceneTag(), SceneTags::title);
}

TEST_F(GameAppStart, CreatingTheAppAgainReplacesTheEarlierOne) {
    // Saved now, because createGameApp() destroys the instance that app points to.
    int firstIntro = app->bgmAudioId;
    GameApp* second = createGameApp();
    EXPECT_EQ(GameApp::get(), second);
    // The old one shut the audio down as it went.
    EXPECT_EQ(engine::AudioEngine::getState(firstIntro), engine::AudioState::Stopped);
    // The second app is created but not yet launched, so it has played nothing and the old one's
    // End is still the last entry.
    EXPECT_EQ(audio()->getRecord().back().call, engine::HeadlessAudioBackend::Call::End);
    // The new instance is the games-services listener now, and the old one is gone.
    EXPECT_TRUE(backend->launch(*second));
    // Setting the state to 1 makes the connection visible: the listener has to bring it back to 2.
    store().setInt("oeerf008", 1);
    gamesServices->signIn();
    EXPECT_EQ(store().getInt("oeerf008", -1), 2);
    // Until here app pointed at a destroyed object; the fixture needs the live one from now on.
    app = second;
}

TEST_F(GameAppStart, BackgroundStopsTheFrameLoopAndPausesAudio) {
    int intro = app->bgmAudioId;
    ASSERT_NE(intro, -1);
    enterBackground();
    EXPECT_FALSE(Director::get().isAnimating());
    EXPECT_EQ(engine::AudioEngine::getState(intro), engine::AudioState::Paused);
    // Virtual time still moves in the background, so a second of it with an unchanged count shows
    // that the loop stands still.
    uint64_t frames = Director::get().getFrameCount();
    advance(1.0);
    EXPECT_EQ(Director::get().getFrameCount(), frames);

    enterForeground();
    EXPECT_TRUE(Director::get().isAnimating());
    // The id is the one from before: the intro was paused and resumed, not started anew.
    EXPECT_EQ(engine::AudioEngine::getState(intro), engine::AudioState::Playing);
    advance(0.5);
    EXPECT_GT(Director::get().getFrameCount(), frames);
}

TEST_F(GameAppStart, StandardScalesAreDeterministic) {
    float tab = app->tabScale;
    float tile = app->tileScale;
    EXPECT_TRUE(std::isfinite(tab) && tab > 0.0f) << tab;
    EXPECT_TRUE(std::isfinite(tile) && tile > 0.0f) << tile;
    // Exact equality is meant. A calculation that built on its previous result would drift on this
    // second call.
    app->calculateTabScale();
    EXPECT_EQ(app->tabScale, tab);
    EXPECT_EQ(app->tileScale, tile);
    restartApp();
    EXPECT_EQ(app->tabScale, tab);
    EXPECT_EQ(app->tileScale, tile);

    // The standard tile scale is the one an ordinary tile gives its blank skeleton.
    auto ordinary = GameTile::create();
    ASSERT_NE(ordinary, nullptr);
    ASSERT_NE(ordinary->blankSkeleton, nullptr);
    // Ties the two together: a change to the blank skeleton's scale in GameTile has to be matched
    // in tileScale, and the reverse.
    EXPECT_FLOAT_EQ(ordinary->blankSkeleton->getScale(), app->tileScale);
}

// --- Screens --------------------------------------------------------------------------------

class StartOnScreen : public GameFixture, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }
};

TEST_P(StartOnScreen, InstallsTheChosenFoldersAndScale) {
    engine::Size size = GetParam();
    // The expected values come from chooseAssets() itself, so this tests that the launch carries
    // the choice over to the search paths and the app's fields, not which choice suits a screen.
    AssetChoice expected = chooseAssets(size.width, size.height);
    EXPECT_EQ(engine::FileUtils::get().getSearchPaths(), expected.searchFolders);
    EXPECT_EQ(app->assetSet, expected.assetSet);
    EXPECT_EQ(app->assetScale, expected.assetScale);
    EXPECT_EQ(app->isIPadAssets, expected.isIPadAssets);
    EXPECT_EQ(app->isSixPlusAssets, expected.isSixPlusAssets);
    // Both helpers take height over width: 1024 / 768 is about 1.33, 2436 / 1125 about 2.17.
    EXPECT_EQ(app->isiPadAspect(), isiPadAspectRatio(size.height / size.width));
    EXPECT_EQ(app->isXAspect(), isXAspectRatio(size.height / size.width));
    EXPECT_EQ(missingAssets(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, StartOnScreen,
                         ::testing::Values(engine::Size(768, 1024), engine::Size(1536, 2048),
                                           engine::Size(1125, 2436), engine::Size(1200, 1920),
                                           engine::Size(480, 800), engine::Size(1242, 2208)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             // Cast to int because GoogleTest names may hold only letters, digits
                             // and underscores, and to_string() on a floating-point value would
                             // add a decimal point.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

// --- Language and labels --------------------------------------------------------------------

struct LanguageStart {
    const char* code;
    // 0 goes with the bitmap fonts and 1 to 4 with one outline font each, so outlineFont is null
    // just where this is 0.
    int index;
    const char* outlineFont; // null: bitmap fonts
    bool breakWithoutSpace;
};

// A null outlineFont is replaced by words, since streaming a null character pointer is undefined.
void PrintTo(const LanguageStart& c, std::ostream* out) {
    *out << "{" << casetext::quoted(c.code) << ": index " << c.index << ", "
         << (c.outlineFont ? c.outlineFont : "bitmap fonts")
         << (c.breakWithoutSpace ? ", breaks anywhere}" : "}");
}

class StartInLanguage : public GameFixture, public ::testing::WithParamInterface<LanguageStart> {
protected:
    // The app asks for the language while starting, so the code has to be in place by then.
    void beforeLaunch() override { host.language = GetParam().code; }
};

TEST_P(StartInLanguage, PicksTheLabelFont) {
    const LanguageStart& c = GetParam();
    EXPECT_EQ(app->languageCode, c.code);
    EXPECT_EQ(app->languageIndex, c.index);
    EXPECT_TRUE(logContains(std::string("Language code: ") + c.code));

    // Callers name a bitmap font whatever the language is. createLabel() puts the outline font in
    // its place when the language index calls for one.
    auto label = app->createLabel("11FontShadow.fnt", "LEVEL");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "LEVEL");
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::Left);
    if (c.outlineFont) {
        EXPECT_TRUE(label->isOutlineFont());
        EXPECT_EQ(label->getFontName(), c.outlineFont);
        EXPECT_FLOAT_EQ(label->getTTFFontSize(), app->assetScale * 96.0f);
        EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::Top);
        EXPECT_EQ(label->isLineBreakWithoutSpace(), c.breakWithoutSpace);
    } else {
        EXPECT_FALSE(label->isOutlineFont());
        EXPECT_EQ(label->getFontName(), "11FontShadow.fnt");
        EXPECT_EQ(label->getMaxLineWidth(), 0.0f);
    }
}

// Codes are matched whole: zh-CN has its own font, while zh-HK falls back to index 0, as en-GB
// does. Breaking without spaces is on for Chinese and Japanese, which are written without them,
// and off for Korean and Russian.
INSTANTIATE_TEST_SUITE_P(Codes, StartInLanguage,
                         ::testing::Values(LanguageStart{"en", 0, nullptr, false},
                                           LanguageStart{"zh-HK", 0, nullptr, false},
                                           LanguageStart{"en-GB", 0, nullptr, false},
                                           LanguageStart{"zh-CN", 1, "DroidSansFallback.ttf", true},
                                           LanguageStart{"ja", 2, "MTLmr3m.ttf", true},
                                           LanguageStart{"ko", 3, "UnDotumBold.ttf", false},
                                           LanguageStart{"ru", 4, "Neris-Black.otf", false}),
                         [](const auto& info) { return casetext::testName(info.param.code); });

TEST_F(GameAppStart, OutlineFontSizeFollowsTheContentScaleFactor) {
    // Set directly, because createLabel() looks at the index when called. The size is 96 divided
    // by the content scale factor, then scaled by assetScale: 96 / 2 = 48.
    app->languageIndex = 4;
    Director::get().setContentScaleFactor(2.0f);
    auto label = app->createLabel("11FontShadow.fnt", "TEXT");
    EXPECT_FLOAT_EQ(label->getTTFFontSize(), app->assetScale * 48.0f);
    // An index outside 1..4 means the bitmap fonts.
    app->languageIndex = 7;
    EXPECT_FALSE(app->createLabel("11FontNoShadow.fnt", "TEXT")->isOutlineFont());
}

// This differs from the font index: en-GB uses the bitmap fonts of index 0 and still counts as
// foreign. Case, region and separator all matter.
TEST_F(GameAppStart, ForeignLanguageIsAnythingButExactlyEn) {
    EXPECT_FALSE(app->isForeignLanguage());
    for (const char* code : {"en-GB", "en_US", "EN", "", "de"}) {
        app->languageCode = code;
        EXPECT_TRUE(app->isForeignLanguage()) << code;
    }
}

class StartWithoutHostTexts : public GameFixture {
protected:
    // Has to be in place before launch, since the language is already asked for there.
    void beforeLaunch() override { host.missingMethods = {"getLang", "getLocalisedString"}; }
};

TEST_F(StartWithoutHostTexts, EmptyLanguageAndTextsAndTheGameRuns) {
    EXPECT_TRUE(launched);
    EXPECT_EQ(app->languageCode, "");
    EXPECT_EQ(app->languageIndex, 0);
    EXPECT_EQ(app->getLS("LEVEL_COMPLETE"), "");
    EXPECT_EQ(app->getLSFormatted("PLUSTILES", 5), "5");
    EXPECT_EQ(app->createLabel("11FontShadow.fnt", app->getLS("SCORE"))->getString(), "");
    // Runs two virtual seconds of frames, so the scene has to cope without the host's texts after
    // launch too.
    advance(2.0);
}

TEST_F(GameAppStart, LocalisedTextsComeFromTheHost) {
    // PLUSTILES has a single %d, which 3 replaces. HOSTILE has conversions with no argument to
    // match, so it stays plain text and the number is appended after a space; printf would have
    // used arguments that are not there.
    host.texts["PLUSTILES"] = "+%d TILES";
    host.texts["HOSTILE"] = "%s%n%d";
    EXPECT_EQ(app->getLS("PLUSTILES"), "+%d TILES");
    EXPECT_EQ(app->getLSFormatted("PLUSTILES", 3), "+3 TILES");
    EXPECT_EQ(app->getLSFormatted("HOSTILE", 3), "%s%n%d 3");
}

TEST_F(GameAppStart, SelectingACampaignLevelCopiesItsEntry) {
    // False after launch, so it is set here to make the switch back to campaign mode visible.
    app->isEndlessMode = true;
    EXPECT_TRUE(app->selectCampaignLevel(7));
    EXPECT_EQ(app->currentLevelIndex, 7);
    EXPECT_EQ(app->currentGoalType, 0);
    EXPECT_EQ(app->currentGoalValue, 4000);
    EXPECT_EQ(app->currentGoalTime, 60);
    EXPECT_FALSE(app->isEndlessMode);
    // -1 and 99 lie just outside the valid 0 to 98. A refused index leaves the earlier selection,
    // 7, in place.
    for (int outside : {-1, 99, 1000}) {
        EXPECT_FALSE(app->selectCampaignLevel(outside));
        EXPECT_EQ(app->currentLevelIndex, 7);
    }
}

} // namespace

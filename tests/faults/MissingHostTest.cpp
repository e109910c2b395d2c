// A host that has none of the methods the game calls: no texts, no language, no haptics, no
// date, no analytics, no dialogs. The game still starts, plays, moves between its scenes and
// quits, with empty labels where the texts would be.

#include "FaultFixture.h"
#include "board/ResultsPanel.h"

namespace {

const char* const kEveryHostMethod[] = {"getLang",           "getLocalisedString", "playLightHaptic",
                                        "playMediumHaptic",  "calendarCheck",      "showNoInternetToast",
                                        "getLevelPathValue", "levelStart",         "levelFail",
                                        "levelComplete",     "showRatingAlert",    "showQuitAlert"};

class MissingHost : public FaultFixture {
protected:
    void beforeLaunch() override {
        for (const char* method : kEveryHostMethod)
            host.missingMethods.push_back(method);
    }
};

TEST_F(MissingHost, GameStartsPlaysAndQuitsWithoutAnyHostMethod) {
    ASSERT_TRUE(launched);
    EXPECT_EQ(app->languageCode, "");
    EXPECT_EQ(app->getLS("LEVEL"), "");

    advance(2.0);
    ASSERT_NE(play(), nullptr) << "a fresh install opens on level 1";
    ASSERT_TRUE(playLevelOneTutorial());
    tapControl("resultsNextButton", 1.0);
    ASSERT_NE(play(), nullptr);
    EXPECT_EQ(play()->probe().levelIndex, 1);
    // The back key opens the pause panel, its quit button leaves for the menus.
    advance(1.0);
    pressBack();
    advance(1.0);
    tapControl("panelQuitButton", 1.0);
    ASSERT_NE(title(), nullptr);

    // No date can be asked for: no waiting overlay, the title page stays.
    visitTitlePages(false);
    EXPECT_EQ(app->hourglassOverlay, nullptr);
    ASSERT_NE(title(), nullptr);

    PlayScene* scene = winCampaignLevel(20);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->probe().gameWon);
    EXPECT_EQ(scene->probe().results.resultsTitle, "21") << "the number alone when the host has no text";
    tapControl("resultsQuitButton", 1.0);
    ASSERT_NE(title(), nullptr);

    // Endless and daily games too.
    app->isEndlessMode = true;
    app->endlessGoalType = 5;
    ASSERT_TRUE(handover::startGameScene());
    advance(1.0);
    ASSERT_NE(play(), nullptr);
    tapControl("startButton", 1.5);
    advance(10.0); // the detonator's fuse burns down
    EXPECT_TRUE(play()->gameEnded());
    tapControl("resultsQuitButton", 1.0);
    ASSERT_NE(title(), nullptr);

    // The quit question cannot be asked either; the host's own quit still ends the loop.
    pressBack();
    advance(0.5);
    EXPECT_FALSE(engine::Director::get().isEndRequested());
    Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(nullptr, nullptr);
    EXPECT_TRUE(engine::Director::get().isEndRequested());

    EXPECT_TRUE(host.callNames().empty()) << "a hidden method was reached";
    EXPECT_EQ(missingAssets(), 0);
    EXPECT_EQ(errorLines(), 0);
}

} // namespace

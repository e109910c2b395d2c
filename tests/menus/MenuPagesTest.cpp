/*
 * Drives the menu's options, endless and credits pages by tapping their rows and buttons, then
 * checks the result in the icons, the app's flags, the store, the games services and the host's
 * recorded calls. Stored settings, host texts and sign-in behaviour are set before openMenu(),
 * because that call launches the game. Sounds and started games are read through the fixture's
 * recorders. The credits run twice, against a host that has the texts and one that does not.
 */
#include "MenuFixture.h"
#include "engine/graphics/Label.h"
#include "engine/services/LocalGamesServices.h"

namespace {

class MenuPagesTest : public MenuFixture {};

// Tint and opacity must both match, here and in isOffLook(). An icon with only one of them changed
// fails both checks, so one is not simply the negation of the other.
bool isOnLook(const engine::Sprite* icon) {
    return icon->getColor() == engine::Color3B::white() && icon->getOpacity() == 255;
}
bool isOffLook(const engine::Sprite* icon) {
    return icon->getColor() == engine::Color3B::black() && icon->getOpacity() == 35;
}

TEST_F(MenuPagesTest, IconsShowTheStoredSettingsAndFollowEachToggle) {
    store().setBool("oeerf001", false); // music off
    TitleScene* menu = openMenu(5);
    tapNode(menu->probe().title.optionsButton);
    ASSERT_EQ(menu->visiblePageName(), "options");
    EXPECT_TRUE(isOffLook(menu->probe().options.musicIcon));
    EXPECT_TRUE(isOnLook(menu->probe().options.sfxIcon));
    EXPECT_TRUE(isOnLook(menu->probe().options.vibrationIcon));

    tapNode(menu->probe().options.musicRow);
    EXPECT_TRUE(app->musicOn);
    EXPECT_TRUE(isOnLook(menu->probe().options.musicIcon));
    // The default passed is the opposite of the expected value, so a key that was never written
    // fails the check instead of passing by luck.
    EXPECT_TRUE(store().getBool("oeerf001", false));

    tapNode(menu->probe().options.vibrationRow);
    EXPECT_FALSE(app->hapticsOn);
    EXPECT_TRUE(isOffLook(menu->probe().options.vibrationIcon));
}

TEST_F(MenuPagesTest, ColourCueRowIsOffAtFirstAndItsSwitchIsStored) {
    TitleScene* menu = openMenu(5);
    tapNode(menu->probe().title.optionsButton);
    ASSERT_NE(menu->probe().options.colourCueRow, nullptr);
    EXPECT_FALSE(app->colourCueOn);
    EXPECT_TRUE(isOffLook(menu->probe().options.colourCueIcon));

    tapNode(menu->probe().options.colourCueRow);
    EXPECT_TRUE(app->colourCueOn);
    EXPECT_TRUE(isOnLook(menu->probe().options.colourCueIcon));
    EXPECT_TRUE(store().getBool("oeerf019", false));

    tapNode(menu->probe().options.colourCueRow);
    EXPECT_FALSE(app->colourCueOn);
    EXPECT_TRUE(isOffLook(menu->probe().options.colourCueIcon));
    // The default is true this time, for the same reason: only a stored false can pass.
    EXPECT_FALSE(store().getBool("oeerf019", true));
}

TEST_F(MenuPagesTest, AStoredColourCueIsOnAtTheNextLaunch) {
    store().setBool("oeerf019", true);
    TitleScene* menu = openMenu(5);
    EXPECT_TRUE(app->colourCueOn);
    tapNode(menu->probe().title.optionsButton);
    EXPECT_TRUE(isOnLook(menu->probe().options.colourCueIcon));
}

TEST_F(MenuPagesTest, SfxRowIsHeardOnlyWhenTurningSoundOn) {
    TitleScene* menu = openMenu(5);
    menu->changeToOptions();
    soundsSince();

    tapNode(menu->probe().options.sfxRow); // on -> off: the press itself is silent, the sound after it mute
    EXPECT_FALSE(app->sfxOn);
    EXPECT_TRUE(isOffLook(menu->probe().options.sfxIcon));
    // Counts only button sounds with a volume above zero, so one started mute is allowed. It also
    // marks them as seen, which lets the count after the second tap start from nothing.
    EXPECT_EQ(audibleButtonSounds(), 0);

    tapNode(menu->probe().options.sfxRow); // off -> on: heard once
    EXPECT_TRUE(app->sfxOn);
    EXPECT_TRUE(isOnLook(menu->probe().options.sfxIcon));
    EXPECT_EQ(audibleButtonSounds(), 1);
}

TEST_F(MenuPagesTest, OptionsPageRechecksAchievements) {
    // Player level 12 is already past ten, yet the achievement is still locked after the launch;
    // opening the options page is what unlocks it.
    TitleScene* menu = openMenu(12);
    ASSERT_TRUE(gamesServices->isSignedIn());
    EXPECT_FALSE(gamesServices->isAchievementUnlocked("level10"));
    tapNode(menu->probe().title.optionsButton);
    EXPECT_TRUE(gamesServices->isAchievementUnlocked("level10"));
}

TEST_F(MenuPagesTest, AchievementsAndLeaderboardsSignInFirst) {
    using Kind = engine::GamesServicesCall::Kind;
    // Has to precede openMenu(): the launch signs in by itself, and a success there would leave
    // nothing for the row to do.
    gamesServices->setSignInFails(true);
    TitleScene* menu = openMenu(5);
    ASSERT_FALSE(gamesServices->isSignedIn());
    menu->changeToOptions();
    tapNode(menu->probe().options.achievementsRow);
    EXPECT_EQ(gamesServices->calls().back().kind, Kind::SignIn);

    // A sign-in that works still shows nothing by itself; the next press does.
    gamesServices->setSignInFails(false);
    tapNode(menu->probe().options.achievementsRow);
    ASSERT_TRUE(gamesServices->isSignedIn());
    // The last call is still the sign-in, which shows that no achievements call followed it.
    EXPECT_EQ(gamesServices->calls().back().kind, Kind::SignIn);
    tapNode(menu->probe().options.achievementsRow);
    EXPECT_EQ(gamesServices->calls().back().kind, Kind::ShowAchievements);
    menu->changeToEndless();
    tapNode(menu->probe().endless.leaderboardsRow);
    EXPECT_EQ(gamesServices->calls().back().kind, Kind::ShowAllLeaderboards);
}

TEST_F(MenuPagesTest, EndlessRowsStartTheirModes) {
    struct Case {
        // A pointer to member rather than a sprite, because each round has a new title scene. The
        // row is looked up in that scene's own view when it is tapped.
        engine::Sprite* EndlessView::*row;
        int goalType;
    };
    for (const Case& c : {Case{&EndlessView::classicRow, 0}, Case{&EndlessView::reboundRow, 3},
                          Case{&EndlessView::detonatorRow, 5}}) {
        SCOPED_TRACE(c.goalType);
        startedGames.clear();
        // The first round launches the game. Later rounds find the recorder's scene running, so
        // they ask for the title scene, tick once to let it take over, and take title() as the
        // value of the comma expression.
        TitleScene* menu = launched ? (handover::startTitleScene(), tick(), title()) : openMenu(5);
        ASSERT_NE(menu, nullptr);
        const int levelBefore = app->currentLevelIndex;
        menu->changeToEndless();
        tapNode(menu->probe().endless.*c.row);
        ASSERT_EQ(startedGames.size(), 1u);
        EXPECT_TRUE(startedGames[0].isEndlessMode);
        EXPECT_EQ(startedGames[0].endlessGoalType, c.goalType);
        // The level index must be left as it was, even though the endless fields have changed.
        EXPECT_EQ(startedGames[0].levelIndex, levelBefore); // the play scene sets up endless play
        EXPECT_EQ(sceneTag(), SceneTags::game);
    }
}

TEST_F(MenuPagesTest, HeaderAndRowCaptionsFitTheirTabs) {
    // Both texts are far too long for their tabs, which forces the captions to shrink. They are
    // set before the launch so that the menu builds its captions from them.
    host.texts["OPTIONS"] = "A VERY LONG LOCALISED OPTIONS TITLE";
    host.texts["VIBRATION"] = "A MUCH, MUCH LONGER LOCALISED CAPTION FOR VIBRATION";
    TitleScene* menu = openMenu(5);
    const engine::Node* header = nullptr;
    const engine::Label* headerCaption = nullptr;
    // The options header is the page's first tab sprite after the back button.
    for (const auto& child : menu->probe().pages.optionsPage->getChildren())
        for (const auto& grandchild : child->getChildren())
            if (auto* label = dynamic_cast<const engine::Label*>(grandchild.get());
                label && label->getString() == "A VERY LONG LOCALISED OPTIONS TITLE") {
                header = child.get();
                headerCaption = label;
            }
    ASSERT_NE(headerCaption, nullptr);
    // The caption should end exactly at the limit, not merely under it: in a header 500 wide it
    // would measure 400. Row captions get 0.9 of their row instead.
    EXPECT_NEAR(headerCaption->getBoundingBox().size.width, 0.8f * header->getContentSize().width, 0.01f);
    const engine::Label* rowCaption = nullptr;
    for (const auto& child : menu->probe().options.vibrationRow->getChildren())
        if (auto* label = dynamic_cast<const engine::Label*>(child.get())) rowCaption = label;
    ASSERT_NE(rowCaption, nullptr);
    EXPECT_NEAR(rowCaption->getBoundingBox().size.width,
                0.9f * menu->probe().options.vibrationRow->getContentSize().width, 0.01f);
}

TEST_F(MenuPagesTest, CreditsShowNeutralLinesThatCycleColour) {
    TitleScene* menu = openMenu(5);
    tapNode(menu->probe().title.creditsButton);
    EXPECT_EQ(menu->visiblePageName(), "credits");
    for (engine::Label* line : menu->probe().credits.creditNameLabels) {
        ASSERT_NE(line, nullptr);
        EXPECT_GT(line->getNumberOfRunningActions(), 0u);
        // The screen is 1080 wide, so a line may take up to 972, with a little slack for rounding.
        EXPECT_LE(line->getBoundingBox().size.width, 0.9f * 1080.0f + 0.01f);
    }
    // Index 1 is the role line and index 0 the name line, which sits below it because y grows
    // upwards.
    EXPECT_FLOAT_EQ(menu->probe().credits.creditNameLabels[1]->getPositionY(), 960.0f);
    EXPECT_LT(menu->probe().credits.creditNameLabels[0]->getPositionY(),
              menu->probe().credits.creditNameLabels[1]->getPositionY());
}

// The credits speak the host's language, and English where the host has no such texts (the
// phone's host may not); the menus ask for them only when the page opens.
struct CreditsCase {
    bool hostHasTexts;
    std::vector<std::string> shown; // role line, name line, the two studio words
};

class CreditsLanguage : public MenuFixture, public ::testing::WithParamInterface<CreditsCase> {};

// The host's language is French in both cases, so the case without texts shows that the fallback
// is English and not the host's language.
TEST_P(CreditsLanguage, CreditsComeFromTheHostsTablesOrEnglish) {
    const CreditsCase& c = GetParam();
    host.language = "fr";
    host.textsAnswerKeys = false;
    if (c.hostHasTexts)
        host.texts = {{"CREDITS_ROLE", c.shown[0]},
                      {"CREDITS_NAME", c.shown[1]},
                      {"CREDITS_STUDIO_1", c.shown[2]},
                      {"CREDITS_STUDIO_2", c.shown[3]}};
    TitleScene* menu = openMenu(5);
    // Counts string arguments that begin with CREDITS_ over all host calls so far. The total is
    // never reset, so zero before the tap and four after it mean one request for each of the four
    // keys, made by opening the page.
    auto asked = [&] {
        int n = 0;
        for (const engine::HostCall& call : host.channel->calls())
            for (const engine::HostValue& arg : call.args)
                if (const std::string* key = std::get_if<std::string>(&arg))
                    n += key->rfind("CREDITS_", 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(asked(), 0) << "before the page opens";
    tapNode(menu->probe().title.creditsButton);
    ASSERT_EQ(menu->visiblePageName(), "credits");
    EXPECT_EQ(asked(), 4);
    EXPECT_EQ(menu->probe().credits.creditNameLabels[1]->getString(), c.shown[0]);
    EXPECT_EQ(menu->probe().credits.creditNameLabels[0]->getString(), c.shown[1]);
    // The word tiles' captions, after the header's.
    std::vector<std::string> captions;
    for (const auto& child : menu->probe().pages.creditsPage->getChildren())
        for (const auto& grandchild : child->getChildren())
            if (auto* label = dynamic_cast<const engine::Label*>(grandchild.get()))
                captions.push_back(label->getString());
    // The header's caption and the two tiles make at least three. The check also keeps end() - 2
    // below within the vector.
    ASSERT_GE(captions.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(captions.end() - 2, captions.end()),
              (std::vector<std::string>{c.shown[2], c.shown[3]}));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, CreditsLanguage,
    ::testing::Values(CreditsCase{true,
                                  {"CONCEPTION ET CODE", "L'\u00C9QUIPE NUMBREL", "\u00C9QUIPE", "NUMBREL"}},
                      CreditsCase{false, {"DESIGN AND CODE", "THE NUMBREL TEAM", "NUMBREL", "TEAM"}}),
    [](const auto& info) { return std::string(info.param.hostHasTexts ? "HostTexts" : "NoHostTexts"); });

} // namespace

// The achievements, leaderboards and records pages the game shows when its games services have
// no screens of their own (the window, the browser), and the phone's path, whose plug-in shows
// its own screens and is still called for them.
#include <algorithm>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/graphics/Label.h"
#include "engine/services/LocalGamesServices.h"

namespace {

using Kind = engine::GamesServicesCall::Kind;

// The visible labels under node, in drawing order.
void collectTexts(const engine::Node* node, std::vector<std::string>& out) {
    // A hidden node ends the walk for its whole subtree, so labels on cards or pages that are
    // switched off never reach the expectations, even if their own visible flag is still set. A
    // null page simply adds nothing.
    if (!node || !node->isVisible()) return;
    // The node's own text goes in before those of its children, which keeps a card's title ahead
    // of what hangs below it. Empty labels are left out because cardAfter counts texts, and a
    // blank one would shift every text after it.
    if (const auto* label = dynamic_cast<const engine::Label*>(node))
        if (!label->getString().empty()) out.push_back(label->getString());
    for (const auto& child : node->getChildren())
        collectTexts(child.get(), out);
}

// The result is a snapshot of strings, not a view of the page, so a test has to collect again
// after each tap that changes what the page shows.
std::vector<std::string> textsOf(const engine::Node* page) {
    std::vector<std::string> texts;
    collectTexts(page, texts);
    return texts;
}

// The texts that follow `first` on its card (count of them), or empty when it is not shown.
std::vector<std::string> cardAfter(const std::vector<std::string>& texts, const std::string& first,
                                   size_t count) {
    // The first match wins, so `first` has to be a text that appears nowhere earlier on the page,
    // for instance in a heading.
    auto at = std::find(texts.begin(), texts.end(), first);
    // The distance to the end includes the match itself, so it must exceed count. With three texts
    // left from the match on, a count of 2 gives the two that follow and a count of 3 gives an
    // empty list, which no expected card equals.
    if (at == texts.end() || static_cast<size_t>(texts.end() - at) <= count) return {};
    return std::vector<std::string>(at + 1, at + 1 + static_cast<long>(count));
}

// The names keep the order in which tappableControls lists them, and the tests compare the whole
// list, so an extra, missing or moved control fails them.
std::vector<std::string> controlNames(const TitleScene* menu) {
    std::vector<std::string> names;
    for (const auto& [name, node] : menu->tappableControls())
        names.push_back(name);
    return names;
}

// Builds on the menu fixture with readable captions and a clock the test can move, so cards can be
// compared as plain strings, days included.
class RecordsPagesTest : public MenuFixture {
protected:
    void beforeLaunch() override {
        // The assignment replaces the whole table before the game starts. Entries with %d are
        // patterns the pages fill in: "LEVEL %d" is expected on the cards as "LEVEL 10" and "LEVEL
        // 20".
        host.texts = {
            {"ACHIEVEMENTS", "ACHIEVEMENTS"},
            {"ACH_BASICS", "THE BASICS"},
            {"ACH_BASICS_DESC", "FINISH THE THREE TUTORIAL LEVELS"},
            {"ACH_LEVEL", "LEVEL %d"},
            {"ACH_LEVEL_DESC", "COMPLETE LEVEL %d"},
            {"ACH_RANK_GOOD", "GOOD"},
            {"ACH_RANK_AMAZING", "AMAZING"},
            {"ACH_SCORE_DESC", "SCORE %d OR MORE IN ONE ENDLESS GAME"},
            {"ACH_EARNED", "EARNED"},
            {"ACH_NOT_EARNED", "NOT EARNED YET"},
            {"NO_SCORES_YET", "NO SCORES YET"},
            {"REC_CAMPAIGN", "LEVELS"},
            {"REC_DAILY", "DAILY TRAINING"},
            {"REC_CLEARS", "ROWS CLEARED"},
            {"PERFECT_11s", "PERFECT 11S"},
            {"REC_STREAK", "LONGEST STREAK (DAYS)"},
        };
    }

    // The window's and the browser's games services, on a day the test chooses.
    TitleScene* openDesktopMenu(int playerLevel) {
        // Both settings come before openMenu, so whatever the launch does with the games services
        // already meets them in this state.
        gamesServices->setOwnScreens(false);
        // The lambda reads `today` at each call instead of keeping a copy, so assigning a new day
        // in the middle of a test dates everything earned or submitted from then on.
        gamesServices->setClock([this] { return today; });
        return openMenu(playerLevel);
    }

    // Eight digits, year first; the pages show this one as 2027-01-03.
    std::string today = "20270103";
};

// Player level 12 lies between two level achievements, so one page shows both an earned card (10)
// and an unearned one (20).
TEST_F(RecordsPagesTest, AchievementsShowWhatIsEarnedWithItsDayAndWhatIsNot) {
    TitleScene* menu = openDesktopMenu(12);
    ASSERT_TRUE(gamesServices->isSignedIn());
    tapNode(menu->probe().title.optionsButton); // the recheck earns "basics" and "level10" today
    // The day moves on before the next unlock. The cards must then show two different days, which
    // proves that each keeps the day it was earned and not the day the page is opened.
    today = "20270104";
    gamesServices->unlockAchievement("detonatorGood");
    tapNode(menu->probe().options.achievementsRow);
    ASSERT_EQ(menu->visiblePageName(), "achievements");
    EXPECT_TRUE(gamesServices->calls().back().kind != Kind::ShowAchievements) << "no plug-in screen here";

    std::vector<std::string> texts = textsOf(menu->probe().pages.achievementsPage);
    EXPECT_EQ(cardAfter(texts, "THE BASICS", 2),
              (std::vector<std::string>{"FINISH THE THREE TUTORIAL LEVELS", "EARNED  2027-01-03"}));
    EXPECT_EQ(cardAfter(texts, "LEVEL 10", 2),
              (std::vector<std::string>{"COMPLETE LEVEL 10", "EARNED  2027-01-03"}));
    EXPECT_EQ(cardAfter(texts, "LEVEL 20", 2),
              (std::vector<std::string>{"COMPLETE LEVEL 20", "NOT EARNED YET"}));
    // Opening the page starts at the first of six groups, so one step to the left has to wrap
    // round to "6/6".
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1/6"), texts.end());

    // Back past the first group: the last one, DETONATOR's.
    tapNode(menu->probe().records.achievementsLeftButton);
    texts = textsOf(menu->probe().pages.achievementsPage);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "6/6"), texts.end());
    EXPECT_EQ(cardAfter(texts, "DETONATOR: GOOD", 2),
              (std::vector<std::string>{"SCORE 50000 OR MORE IN ONE ENDLESS GAME", "EARNED  2027-01-04"}));
    EXPECT_EQ(cardAfter(texts, "DETONATOR: AMAZING", 2),
              (std::vector<std::string>{"SCORE 200000 OR MORE IN ONE ENDLESS GAME", "NOT EARNED YET"}));
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "THE BASICS"), texts.end()) << "the old cards are gone";

    EXPECT_EQ(controlNames(menu),
              (std::vector<std::string>{"achievementsBackButton", "achievementsRightButton",
                                        "achievementsLeftButton"}));
    tapNode(menu->probe().records.achievementsBackButton);
    EXPECT_EQ(menu->visiblePageName(), "options");
}

TEST_F(RecordsPagesTest, LeaderboardsShowEachModesBestScoresWithTheirDaysAndTheRecordsBehindThem) {
    TitleScene* menu = openDesktopMenu(5);
    // The lower score goes in first, on the earlier day. The board must list 1234 above 99, which
    // shows that it sorts by score and that each day stays with its own score.
    gamesServices->submitScore("classic", 99);
    today = "20270105";
    gamesServices->submitScore("classic", 1234);
    gamesServices->submitScore("rebound", 50);
    // The flag tells a won game from a lost one. Campaign gets one of each and is expected as 2,
    // 1, 1 (played, won, lost); Classic gets a single loss, expected as 1, 0, 1.
    app->playRecords.countGame(PlayRecords::Mode::Classic, false);
    app->playRecords.countGame(PlayRecords::Mode::Campaign, true);
    app->playRecords.countGame(PlayRecords::Mode::Campaign, false);
    // One call feeds two lines of the records page: the cleared row and, because of the true, the
    // perfect 11.
    app->playRecords.countClear(true);
    app->playRecords.noteStreak(4);

    menu->changeToEndless();
    tapNode(menu->probe().endless.leaderboardsRow);
    ASSERT_EQ(menu->visiblePageName(), "leaderboards");
    std::vector<std::string> texts = textsOf(menu->probe().pages.leaderboardsPage);
    // Each entry is three texts, rank, score and day, so a count of 6 covers two entries.
    EXPECT_EQ(cardAfter(texts, "CLASSIC", 6),
              (std::vector<std::string>{"1.", "1234", "2027-01-05", "2.", "99", "2027-01-03"}));
    tapNode(menu->probe().records.leaderboardsRightButton);
    texts = textsOf(menu->probe().pages.leaderboardsPage);
    EXPECT_EQ(cardAfter(texts, "REBOUND", 3), (std::vector<std::string>{"1.", "50", "2027-01-05"}));
    tapNode(menu->probe().records.leaderboardsRightButton);
    texts = textsOf(menu->probe().pages.leaderboardsPage);
    // A board without entries shows one line in their place, so the count here is 1.
    EXPECT_EQ(cardAfter(texts, "DETONATOR", 1), (std::vector<std::string>{"NO SCORES YET"}));

    tapNode(menu->probe().records.recordsRow);
    ASSERT_EQ(menu->visiblePageName(), "records");
    texts = textsOf(menu->probe().pages.recordsPage);
    EXPECT_EQ(cardAfter(texts, "LEVELS", 3), (std::vector<std::string>{"2", "1", "1"}));
    EXPECT_EQ(cardAfter(texts, "CLASSIC", 3), (std::vector<std::string>{"1", "0", "1"}));
    EXPECT_EQ(cardAfter(texts, "DAILY TRAINING", 3), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(cardAfter(texts, "ROWS CLEARED", 1), (std::vector<std::string>{"1"}));
    EXPECT_EQ(cardAfter(texts, "PERFECT 11S", 1), (std::vector<std::string>{"1"}));
    EXPECT_EQ(cardAfter(texts, "LONGEST STREAK (DAYS)", 1), (std::vector<std::string>{"4"}));

    // Back, as the Back key goes: records, leaderboards, endless.
    pressBack();
    advance(0.3);
    EXPECT_EQ(menu->visiblePageName(), "leaderboards");
    // The list also shows that the records page, now closed, no longer offers its own controls.
    EXPECT_EQ(controlNames(menu),
              (std::vector<std::string>{"leaderboardsBackButton", "leaderboardsRightButton",
                                        "leaderboardsLeftButton", "recordsRow"}));
    pressBack();
    advance(0.3);
    EXPECT_EQ(menu->visiblePageName(), "endless");
}

// The counterpart of the desktop tests: with screens of its own the services get a call, and the
// menu stays on the page where the row was tapped.
TEST_F(RecordsPagesTest, ThePhonesPlugInStillShowsItsOwnScreens) {
    TitleScene* menu = openMenu(12); // the plug-in as the phone has it: screens of its own
    ASSERT_TRUE(gamesServices->hasOwnScreens());
    menu->changeToOptions();
    tapNode(menu->probe().options.achievementsRow);
    EXPECT_EQ(gamesServices->calls().back().kind, Kind::ShowAchievements);
    EXPECT_EQ(menu->visiblePageName(), "options");
    menu->changeToEndless();
    tapNode(menu->probe().endless.leaderboardsRow);
    EXPECT_EQ(gamesServices->calls().back().kind, Kind::ShowAllLeaderboards);
    EXPECT_EQ(menu->visiblePageName(), "endless");
    // Null, not merely hidden: on this path the pages are not even built, so code that reaches for
    // them must allow for null.
    EXPECT_EQ(menu->probe().pages.achievementsPage, nullptr);
    EXPECT_EQ(menu->probe().pages.leaderboardsPage, nullptr);
}

} // namespace

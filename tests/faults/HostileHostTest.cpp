// A host whose texts are hostile: printf conversions that would read or write through missing
// arguments, huge widths, a lone "%", megabyte-long texts and invalid UTF-8, answered for every
// key. The game plays the level 1 tutorial, walks the title pages and wins a campaign level; the
// texts that carry a number stay within their 199-byte cut and nothing is ever used as a format.

#include <string>

#include "FaultFixture.h"
#include "app/LocalisedFormat.h"
#include "board/ResultsPanel.h"

namespace {

struct HostileText {
    const char* name;
    std::string text;
    /// Also the language code the host reports.
    bool asLanguage;
};

// Control bytes, a NUL first, and more line breaks than any label takes.
std::string controlsAndNewlines() {
    static const char text[] = "\0\n\r\t\x1b[2J\n\n\n\n\n\n%d";
    return std::string(text, sizeof text - 1);
}

std::string megabyte(const std::string& piece) {
    std::string text;
    while (text.size() < 1024 * 1024)
        text += piece;
    return text;
}

void PrintTo(const HostileText& t, std::ostream* os) {
    *os << t.name;
}

class HostileHost : public FaultFixture, public testing::WithParamInterface<HostileText> {
protected:
    bool launchInSetUp() const override { return false; }
};

TEST_P(HostileHost, TutorialTitlePagesAndACampaignLevelPlayThrough) {
    const HostileText& hostile = GetParam();
    host.textForEveryKey = [text = hostile.text](const std::string&) { return text; };
    if (hostile.asLanguage) host.language = hostile.text;
    launch();
    ASSERT_TRUE(launched);

    // A fresh install opens on level 1.
    advance(2.0);
    ASSERT_NE(play(), nullptr);
    ASSERT_TRUE(playLevelOneTutorial());
    EXPECT_LE(play()->probe().results.resultsTitle.size(), localisedTextMaxBytes);
    tapControl("resultsQuitButton", 1.0);

    ASSERT_NE(title(), nullptr);
    visitTitlePages();
    ASSERT_NE(title(), nullptr);
    if (TitleScene* menu = title(); menu && menu->probe().training.streakLabel) {
        EXPECT_LE(menu->probe().training.streakLabel->getString().size(), localisedTextMaxBytes);
    }

    PlayScene* scene = winCampaignLevel(20);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->gameEnded());
    EXPECT_TRUE(scene->probe().gameWon);
    EXPECT_LE(scene->probe().results.resultsTitle.size(), localisedTextMaxBytes);
    tapControl("resultsNextButton", 1.0);
    ASSERT_NE(play(), nullptr);
    EXPECT_EQ(play()->probe().levelIndex, 21);
    pressBack();
    advance(1.0);
    tapControl("panelQuitButton", 1.0);
    EXPECT_NE(title(), nullptr);

    EXPECT_EQ(missingAssets(), 0);
    EXPECT_EQ(errorLines(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileHost,
    testing::Values(
        HostileText{"conversions", "%s%n%x %s%s%s%n", true}, HostileText{"hugeWidth", "%99999d", false},
        HostileText{"hugeWidthAndPrecision", "%2147483647.2147483647d LEVEL %d", false},
        HostileText{"lonePercent", "%", true}, HostileText{"twoNumbers", "%d of %d %i", false},
        HostileText{"megabyte", megabyte("LEVEL %d COMPLETE "), false},
        HostileText{"megabyteNoSpaces", megabyte("W"), true},
        HostileText{"invalidUtf8",
                    "\xff\xfe\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc %d \xc0\xaf\xed\xa0\x80", true},
        HostileText{"megabyteInvalidUtf8", megabyte("\xe2\x82 %n\xff"), false},
        HostileText{"controlsAndNewlines", controlsAndNewlines(), false}),
    [](const testing::TestParamInfo<HostileText>& info) { return std::string(info.param.name); });

} // namespace

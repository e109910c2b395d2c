// Host texts are cut to a length a label can hold: a megabyte caption from the host once stalled
// the tutorial for minutes while its panel shrank the text to fit, frame after frame. They are
// asked of the host once a launch.

#include "app/LocalisedFormat.h"
#include "support/GameFixture.h"

namespace {

class HostTextLimit : public GameFixture {
protected:
    void beforeLaunch() override {
        std::string accented;
        while (accented.size() < 1024 * 1024)
            accented += "\xc3\xa9"; // two bytes each: a cut may not split one
        host.texts["LEVEL"] = accented;
        host.texts["SCORE"] = std::string(hostTextMaxBytes, 'S');
    }
    int linesAbout(const std::string& key) const {
        int n = 0;
        for (const std::string& line : logLines)
            n += line.find("host text for " + key) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(HostTextLimit, LongTextsAreCutOnACharacterAndSaidOncePerKey) {
    const std::string level = app->getLS("LEVEL");
    EXPECT_EQ(level.size(), hostTextMaxBytes);
    EXPECT_EQ(level.substr(0, 4), "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(static_cast<unsigned char>(level.back()), 0xa9u) << "cut inside a character";
    EXPECT_EQ(app->getLS("LEVEL"), level);
    EXPECT_EQ(linesAbout("LEVEL"), 1);

    // At the limit exactly: taken as it is, nothing said.
    EXPECT_EQ(app->getLS("SCORE"), std::string(hostTextMaxBytes, 'S'));
    EXPECT_EQ(linesAbout("SCORE"), 0);
    // Formatted texts keep their own, shorter cut.
    EXPECT_LE(app->getLSFormatted("LEVEL", 7).size(), localisedTextMaxBytes);
}

// A text is asked of the host once a launch (a notification mid-move needs no host call), and
// asked again after a restart, when the host may speak another language.
TEST_F(HostTextLimit, EachTextIsAskedOnceALaunch) {
    host.texts["NICE"] = "NICE!";
    const int before = host.count("getLocalisedString");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(app->getLS("NICE"), "NICE!");
    EXPECT_EQ(host.count("getLocalisedString"), before + 1);

    host.texts["NICE"] = "BIEN !";
    restartApp();
    EXPECT_EQ(app->getLS("NICE"), "BIEN !");
}

} // namespace

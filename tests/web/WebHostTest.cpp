// The web host answers the game's host calls from the browser: its language, its local date,
// its vibration motor and in-page dialogs. A stand-in browser records what the page was asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "host/BridgeFixture.h"
#include "hosts/web/WebHost.h"

namespace {

// Drives the web host through the game's own crossPlat calls, with a recording browser in place of
// the page. A test sets the language tag or date, calls start to build and install the host, then
// makes a call and checks either the game's state or what the browser recorded. Confirm callbacks
// are stored, not run, so the test decides when a dialog is answered. The fixture shares the
// browser with the host and can still read the recordings afterwards.
class FakeBrowser : public WebBrowser {
public:
    std::string tag = "en-US";
    std::optional<std::array<int, 3>> date;
    std::vector<int> pulses;
    std::vector<DialogTexts> dialogs;
    std::vector<std::function<void()>> confirms;
    std::vector<std::string> toasts;

    std::string languageTag() override { return tag; }
    bool today(int& year, int& month, int& day) override {
        // An empty date stands for a browser that cannot tell it; the outputs stay untouched.
        if (!date) return false;
        year = (*date)[0];
        month = (*date)[1];
        day = (*date)[2];
        return true;
    }
    void vibrate(int milliseconds) override { pulses.push_back(milliseconds); }
    void showDialog(const DialogTexts& texts, std::function<void()> onConfirm) override {
        // Both lists grow together, so confirms[i] answers dialogs[i].
        dialogs.push_back(texts);
        confirms.push_back(std::move(onConfirm));
    }
    void showToast(const std::string& text) override { toasts.push_back(text); }
};

TEST(WebHostLanguage, FromTheBrowsersLanguageTag) {
    // Most languages are cut to their first part in lower case, while Chinese keeps its region. A
    // script alone picks one, Hant giving zh-TW, but a region beside it wins, as in zh-Hant-HK.
    // Malformed or overlong tags become "en".
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "en"},
        {"en", "en"},
        {"EN_gb", "en"},
        {"ru-RU", "ru"},
        {"ja", "ja"},
        {"ko-KR", "ko"},
        {"de-DE-u-co-phonebk", "de"},
        {"zh-CN", "zh-CN"},
        {"zh-TW", "zh-TW"},
        {"zh-HK", "zh-HK"},
        {"zh_cn", "zh-CN"},
        {"zh-Hans", "zh-CN"},
        {"zh-Hant", "zh-TW"},
        {"zh-Hant-HK", "zh-HK"},
        {"zh", "zh"},
        {"", "en"},
        {"x", "en"},
        {"../../etc/passwd", "en"},
        {"en US", "en"},
        {"a-very-long-language-tag-that-no-browser-sends", "en"},
    };
    for (const auto& [tag, code] : cases)
        EXPECT_EQ(WebHost::languageFromTag(tag), code) << "tag '" << tag << "'";
}

class WebHostTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        browser = std::make_shared<FakeBrowser>();
    }
    void TearDown() override {
        // The host goes first, while the game that the base fixture set up is still there.
        host.reset();
        BridgeFixture::TearDown();
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
    }
    void start(WebHost::Options options = defaultOptions()) {
        // May be called again within a test. The assignment destroys the earlier host before
        // install runs, so the old destructor cannot disturb the new installation.
        host = std::make_unique<WebHost>(browser, std::move(options));
        host->install();
    }
    static WebHost::Options defaultOptions() {
        WebHost::Options options;
        options.stringsDir = NUMBREL_SOURCE_DIR "/hosts/desktop/strings";
        return options;
    }
    // Writes the given tables to a temporary directory and returns its path for stringsDir. A
    // second call in the same test would reuse the directory, and TearDown deletes it.
    std::string makeStrings(const std::vector<std::pair<std::string, std::string>>& files) {
        scratch =
            std::filesystem::temp_directory_path() /
            ("numbrel-web-strings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(scratch);
        for (const auto& [name, contents] : files)
            std::ofstream(scratch / name) << contents;
        return scratch.string();
    }

    std::shared_ptr<FakeBrowser> browser;
    std::unique_ptr<WebHost> host;
    std::filesystem::path scratch;
};

TEST_F(WebHostTest, AnswersTheLanguageAndTheTextsOfTheDesktopTables) {
    browser->tag = "en-GB";
    start();
    EXPECT_EQ(app->crossPlat->getLang(), "en");
    EXPECT_EQ(app->crossPlat->getLocalisedString("START"), "START");
    // An unknown key gives an empty text, not the key itself.
    EXPECT_EQ(app->crossPlat->getLocalisedString("NO_SUCH_KEY"), "");
    EXPECT_EQ(host->recentCalls().back(), "getLocalisedString");
}

TEST_F(WebHostTest, AnotherLanguageFallsBackToEnglishKeyByKeyAndTheAddressWins) {
    WebHost::Options options;
    // The Russian table lacks B, so that key has to come from the English one.
    options.stringsDir = makeStrings({{"en.txt", "A = ONE\nB = TWO\n"}, {"ru.txt", "A = ODIN\n"}});
    browser->tag = "ru-RU";
    start(options);
    EXPECT_EQ(app->crossPlat->getLang(), "ru");
    EXPECT_EQ(app->crossPlat->getLocalisedString("A"), "ODIN");
    EXPECT_EQ(app->crossPlat->getLocalisedString("B"), "TWO");

    // The browser still reports ru-RU, so an English answer proves that the option overrides the
    // tag.
    options.language = "en";
    start(options);
    EXPECT_EQ(app->crossPlat->getLang(), "en");
    EXPECT_EQ(app->crossPlat->getLocalisedString("A"), "ONE");
}

TEST_F(WebHostTest, TodaysDateReachesTheGameOnTheMainThread) {
    // A leap day, which a check with a fixed 28 days for February would refuse.
    browser->date = std::array<int, 3>{2024, 2, 29};
    start();
    app->crossPlat->checkCalendarDate();
    EXPECT_EQ(app->dailyProgress.calendarYear, -1) << "the answer waits for the main thread";
    tick();
    EXPECT_EQ(app->dailyProgress.calendarYear, 2024);
    EXPECT_EQ(app->dailyProgress.calendarMonth, 2);
    EXPECT_EQ(app->dailyProgress.calendarDay, 29);
    EXPECT_TRUE(app->dailyProgress.calendarDateReady);
}

TEST_F(WebHostTest, NoUsableDateIsAFailedAnswer) {
    // No date at all, a month past 12 and a day below 1.
    const std::optional<std::array<int, 3>> dates[] = {std::nullopt, std::array<int, 3>{2024, 13, 1},
                                                       std::array<int, 3>{2024, 1, 0}};
    for (const auto& date : dates) {
        browser->date = date;
        start();
        // Set beforehand so that finding it false later shows the failed answer cleared it.
        app->dailyProgress.calendarDateReady = true;
        app->crossPlat->checkCalendarDate();
        tick();
        EXPECT_EQ(app->dailyProgress.calendarYear, -1);
        EXPECT_FALSE(app->dailyProgress.calendarDateReady);
    }
}

TEST_F(WebHostTest, HapticsVibrateAndDialogsShowInThePage) {
    start();
    app->crossPlat->playLightHaptic();
    app->crossPlat->playMediumHaptic();
    EXPECT_EQ(browser->pulses, (std::vector<int>{WebHost::kLightPulseMs, WebHost::kMediumPulseMs}));

    app->crossPlat->showNoInternetToast();
    ASSERT_EQ(browser->toasts.size(), 1u);
    EXPECT_EQ(browser->toasts[0], host->text("NO_INTERNET"));

    app->crossPlat->showRatingPopup();
    ASSERT_EQ(browser->dialogs.size(), 1u);
    // Confirms the rating dialog; the quit dialog opened later has its own callback at index 1.
    browser->confirms[0]();
    EXPECT_FALSE(engine::Director::get().isEndRequested()) << "the rating prompt only closes";

    app->crossPlat->alertviewQuitting();
    ASSERT_EQ(browser->dialogs.size(), 2u);
    EXPECT_EQ(browser->dialogs[1].confirm, "Quit");
    EXPECT_FALSE(engine::Director::get().isEndRequested()) << "nothing ends before the answer";
    browser->confirms[1]();
    EXPECT_TRUE(engine::Director::get().isEndRequested());
}

TEST_F(WebHostTest, RemembersOnlyTheLatestCalls) {
    start();
    // Makes 10 calls more than the list holds, so the oldest entries must go while the newest
    // stays at the back.
    for (size_t i = 0; i < WebHost::kRecentCalls + 10; ++i)
        app->crossPlat->getLang();
    app->crossPlat->playLightHaptic();
    EXPECT_EQ(host->recentCalls().size(), WebHost::kRecentCalls);
    EXPECT_EQ(host->recentCalls().back(), "playLightHaptic");
}

} // namespace

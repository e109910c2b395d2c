// The desktop host: language, string tables, today's date and dialogs, reached through the
// game's bridge as the game reaches them.

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "BridgeFixture.h"
#include "app/LocalisedFormat.h"
#include "app/ScreenAdaptation.h"
#include "hosts/desktop/DesktopHost.h"

namespace {

// Every key the game looks up, by where it shows.
const char* const gameKeys[] = {
    // goal types
    "SCORE_ATTACK", "CLASSIC", "SURVIVAL", "PERFECTION", "REBOUND", "SELECTOR", "DETONATOR", "COMPACTOR",
    "CLEARANCE", "PANIC",
    // play scene
    "SCORE", "TILES", "PERFECT_11s", "ANY_11", "NICE", "GREAT", "AWESOME", "AMAZING", "PERFECT", "DOUBLE11",
    "TRIPLE11", "QUAD11", "PLUSTILES", "CLEARPLUSONE", "PERFECTPLUSONE", "NOTPERFECT11", "MINUSONETILE",
    "LOCKOUT", "UNLOCKED", "LEVEL", "DAILY",
    // results
    "BEST", "GAME_OVER", "COMPLETE", "FAILED", "LEVEL_COMPLETE", "LEVEL_FAILED", "DAILY_COMPLETE",
    "DAILY_FAILED",
    // pre-game panel
    "START", "MIN", "MAX", "TUTE_SCOREATTACK", "TUTE_CLASSICENDLESS", "TUTE_SURVIVAL", "TUTE_PERFECTION",
    "TUTE_REBOUND", "TUTE_SELECTOR", "TUTE_DETONATOR", "TUTE_COMPACTOR", "TUTE_CLEARANCE", "TUTE_PANIC",
    // tutorial
    "TUTE_LEVEL1_01", "TUTE_LEVEL1_02", "TUTE_LEVEL1_03", "TUTE_LEVEL1_04", "TUTE_LEVEL1_05",
    "TUTE_LEVEL1_06", "TUTE_LEVEL1_07", "TUTE_LEVEL1_08", "TUTE_LEVEL1_09", "TUTE_LEVEL1_10",
    "TUTE_LEVEL1_11", "TUTE_LEVEL1_12", "TUTE_LEVEL1_13", "TUTE_LEVEL1_14", "TUTE_LEVEL1_15",
    "TUTE_LEVEL2_01", "TUTE_LEVEL2_02", "TUTE_LEVEL2_03", "TUTE_LEVEL2_04", "TUTE_LEVEL2_05",
    "TUTE_LEVEL3_01", "TUTE_LEVEL3_02", "TUTE_LEVEL3_03", "TUTE_LEVEL3_04", "TUTE_LEVEL3_05",
    "TUTE_LEVEL3_06", "TUTE_LEVEL3_07", "TUTE_LEVEL3_08", "TUTE_MIMIC", "TUTE_STAR", "TUTE_LOCK",
    // menus and daily training
    "LEVELS", "ENDLESS", "OPTIONS", "CREDITS", "MUSIC", "SFX", "VIBRATION", "ACHIEVEMENTS", "LEADERBOARDS",
    "DAILY_BRAIN_TRAINING", "PROGRESS", "DAILY_1", "DAILY_2", "DAILY_3", "STREAK_COUNT", "CREDITS_ROLE",
    "CREDITS_NAME", "CREDITS_STUDIO_1", "CREDITS_STUDIO_2",
    // English's plural forms of the counted texts
    "PLUSTILES#one", "STREAK_COUNT#one",
    // the desktop host's own message
    "NO_INTERNET"};

// The texts the game fills with a number.
const std::set<std::string> numberKeys = {"PLUSTILES",      "PLUSTILES#one", "LEVEL_COMPLETE",
                                          "DAILY_COMPLETE", "STREAK_COUNT",  "STREAK_COUNT#one"};

// Puts a desktop host behind the bridge that BridgeFixture prepares. Requests go from the app's
// CrossPlat to the installed host; a date answer comes back the other way and reaches the game's
// state at the next tick(), which is why the date tests tick between an answer and their checks.
class DesktopHostTest : public BridgeFixture {
protected:
    // Installs the host before returning it, so bridge calls reach it at once. The caller must
    // hold on to the result, even where it is not used again, because destroying the host takes
    // its channel out. With the default Manual source a date request waits for answerDate or
    // failDate, which keeps the tests independent of the clock.
    std::unique_ptr<DesktopHost> makeHost(const std::string& language,
                                          DesktopHost::DateSource source = DesktopHost::DateSource::Manual) {
        DesktopHost::Options options;
        options.language = language;
        options.dateSource = source;
        auto host = std::make_unique<DesktopHost>(options);
        host->install();
        return host;
    }
    // Looks a text up through the bridge, as the game does, and gives an empty string for an
    // unknown key.
    std::string text(const std::string& key) { return app->crossPlat->getLocalisedString(key); }
};

// The encoding after the dot and the modifier after the @ are dropped. Chinese keeps its region,
// since that decides between the two scripts, while de_DE becomes plain de. The C and POSIX
// locales and an empty one mean English.
TEST(DesktopHostLanguage, FromTheLocale) {
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {{"de_DE.UTF-8", "de"}, {"zh_CN.UTF-8", "zh-CN"},
                 {"zh_TW", "zh-TW"},    {"ja_JP.eucJP", "ja"},
                 {"ru_RU@euro", "ru"},  {"en_GB.UTF-8", "en"},
                 {"C", "en"},           {"C.UTF-8", "en"},
                 {"POSIX", "en"},       {"", "en"}};
    for (const Case& c : cases)
        EXPECT_EQ(DesktopHost::languageFromLocale(c.locale), c.language) << '"' << c.locale << '"';
}

// From the locale or --lang to the table read, the code the game is told and the fonts the game
// then draws with: the two must agree, or a Chinese table is drawn with the bitmap fonts.
TEST(DesktopHostLanguage, CodesMapToATableAndToACodeTheGameDrawsItsScriptFor) {
    // One given code leads to three results: the table to read, the code reported to the game and
    // the font choice the game makes from that code. A script outranks a region: zh-HK reads
    // zh-Hant, but zh-Hans-HK reads zh-Hans. For pt-BR the table drops the region while the game's
    // code keeps it. Codes that are no language read the English table, yet reach the game
    // unchanged.
    struct Case {
        const char* given;
        const char* table;
        const char* gameCode;
        int languageIndex;
    } cases[] = {
        {"en", "en", "en", languageOther},
        {"de", "de", "de", languageOther},
        {"pt-BR", "pt", "pt-BR", languageOther},
        {"ja", "ja", "ja", languageJapanese},
        {"ko", "ko", "ko", languageKorean},
        {"ru", "ru", "ru", languageRussian},
        {"zh", "zh-Hans", "zh", languageChinese},
        {"zh-CN", "zh-Hans", "zh-CN", languageChinese},
        {"zh-SG", "zh-Hans", "zh-CN", languageChinese},
        {"zh-Hans", "zh-Hans", "zh-CN", languageChinese},
        {"zh-rCN", "zh-Hans", "zh-rCN", languageChinese},
        {"zh-TW", "zh-Hant", "zh-TW", languageChinese},
        {"zh-HK", "zh-Hant", "zh-TW", languageChinese},
        {"zh-MO", "zh-Hant", "zh-TW", languageChinese},
        {"zh-Hant", "zh-Hant", "zh-TW", languageChinese},
        {"zh-Hant-HK", "zh-Hant", "zh-TW", languageChinese},
        {"zh-Hans-HK", "zh-Hans", "zh-CN", languageChinese},
        {"zh-rTW", "zh-Hant", "zh-rTW", languageChinese},
        {"zh_hk", "zh-Hant", "zh-TW", languageChinese},
        // Nothing that is not a plain language reaches a file name.
        {"", "en", "", languageOther},
        {"x", "en", "x", languageOther},
        {"1234", "en", "1234", languageOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(DesktopHost::stringTableFor(c.given), c.table);
        EXPECT_EQ(DesktopHost::gameLanguageFor(c.given), c.gameCode);
        // Feeds the host's answer into the game's own lookup, so a code the game does not
        // recognise as Chinese fails here even if the table is right.
        EXPECT_EQ(languageIndexForCode(DesktopHost::gameLanguageFor(c.given)), c.languageIndex);
    }
    // The locale's road: zh_HK.UTF-8 reads the traditional table and draws Chinese.
    EXPECT_EQ(DesktopHost::gameLanguageFor(DesktopHost::languageFromLocale("zh_HK.UTF-8")), "zh-TW");
    EXPECT_EQ(DesktopHost::stringTableFor(DesktopHost::languageFromLocale("zh_SG.UTF-8")), "zh-Hans");
}

TEST(DesktopHostStrings, ParsesKeysTextsAndEscapes) {
    // The doubled backslashes are C++ escapes, so the parser sees a backslash followed by a
    // letter. The input mixes both kinds of line ending and holds a line without a separator, one
    // without a key, one without a text and a key given twice.
    auto table = DesktopHost::parseStrings("# a comment\r\n"
                                           "ONE = first line\\nsecond line\r\n"
                                           "\n"
                                           "TWO = a \\\\ backslash, a\\ttab and = signs = kept\n"
                                           "no separator here\n"
                                           " = no key\n"
                                           "THREE = \n"
                                           "FOUR = \u3053\u306E\\/\u5217\n"
                                           "ONE = replaced\n");
    // The whole map is compared, so a skipped line must leave no entry. A text is split off at the
    // first equals sign and keeps later ones, an empty text still counts as an entry, the later of
    // two equal keys wins, and an escaped slash becomes a zero-width space, a place where a line
    // may break.
    std::map<std::string, std::string> expected = {{"ONE", "replaced"},
                                                   {"TWO", "a \\ backslash, a\ttab and = signs = kept"},
                                                   {"THREE", ""},
                                                   {"FOUR", "\u3053\u306E\u200B\u5217"}};
    EXPECT_EQ(table, expected);
}

TEST_F(DesktopHostTest, AnotherLanguageFallsBackToEnglishKeyByKey) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("numbrel-strings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so each file is complete
    // before a host reads it.
    auto write = [&](const char* file, const char* contents) { std::ofstream(dir / file) << contents; };
    // LEVELS is in the English table alone, so the other languages have to fall back for that key
    // while START comes from their own table.
    write("en.txt", "START = START\nLEVELS = LEVELS\n");
    write("de.txt", "START = LOS\n");
    // The file carries the table's name, zh-Hans, while the language asked for below is zh-CN.
    write("zh-Hans.txt", "START = \xE5\xBC\x80\xE5\xA7\x8B\n");

    struct Case {
        const char* language;
        const char* start;
    } cases[] = {{"de", "LOS"}, {"zh-CN", "\xE5\xBC\x80\xE5\xA7\x8B"}, {"fr", "START"}, {"en", "START"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Built by hand because makeHost has no way to set the strings folder. The host goes out
        // of scope at the end of each pass, before the next one is installed.
        DesktopHost::Options options;
        options.language = c.language;
        options.stringsDir = dir.string();
        DesktopHost host(options);
        host.install();
        // The game is told the language asked for, even for fr, which has no table here and gets
        // English for both keys.
        EXPECT_EQ(app->crossPlat->getLang(), c.language);
        EXPECT_EQ(text("START"), c.start);
        EXPECT_EQ(text("LEVELS"), "LEVELS") << "missing in the language: the English text";
        EXPECT_EQ(text("NOT_A_KEY"), "");
    }
    fs::remove_all(dir);
}

TEST_F(DesktopHostTest, EveryKeyTheGameUsesHasAnEnglishTextTheFontsCanDraw) {
    // No strings folder is given, so this reads the host's default tables and not ones written by
    // a test.
    auto host = makeHost("en");
    for (const char* key : gameKeys) {
        std::string value = text(key);
        EXPECT_FALSE(value.empty()) << key;
        // Bytes of 0x80 and above fail whichever way char is signed: as negative values they miss
        // the lower bound, as positive ones the upper.
        for (char c : value)
            EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << key << ": printable ASCII only";
        // These texts are used as format strings, so the conversion is checked before one is
        // formatted. The singular forms are held to the same rule. 37 is just a number easy to
        // find in the result.
        if (numberKeys.count(key)) {
            EXPECT_TRUE(isCheckedIntegerFormat(value)) << key << ": exactly one integer conversion";
            EXPECT_NE(formatLocalised(value, 37).find("37"), std::string::npos) << key;
        } else {
            // Texts outside numberKeys are not formatted, so a percent sign would appear on
            // screen.
            EXPECT_EQ(value.find('%'), std::string::npos) << key << ": shown as it stands";
        }
    }
}

TEST_F(DesktopHostTest, TheRangeTextsEndWithTheRangeLineAndNoDigitBeforeIt) {
    auto host = makeHost("en");
    // The tutorial lays its -3 and 5 tiles over the first "5" and the last "3" before it.
    for (const char* key : {"TUTE_LEVEL1_03", "TUTE_LEVEL2_02"}) {
        std::string value = text(key);
        const std::string rangeLine = "\n3  TO  5";
        // Must stop the test when the text is too short: the sizes are unsigned, so the
        // subtraction below would wrap round to a huge position.
        ASSERT_GE(value.size(), rangeLine.size()) << key;
        EXPECT_EQ(value.substr(value.size() - rangeLine.size()), rangeLine) << key;
        // The first 5 in the text has to be its very last character, so a 5 in the wording before
        // it fails.
        EXPECT_EQ(value.find('5'), value.size() - 1) << key;
        // The range line is 9 characters long, line break included, and its 3 comes right after
        // the break. In a text of 30 characters the break is at index 21 and the last 3 must be at
        // 30 - 9 + 1 = 22.
        EXPECT_EQ(value.rfind('3', value.size() - 1), value.size() - rangeLine.size() + 1) << key;
    }
}

TEST_F(DesktopHostTest, LocalClockAnswersFromAHostThreadWithTodaysLocalDate) {
    // Builds the date without leading zeros, in the same form as the answer put together below.
    // The C library counts years from 1900 and months from 0, hence the two additions.
    auto localToday = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
               std::to_string(local.tm_mday);
    };
    // Taken before the request and again after the answer, so a date change in between matches one
    // of the two.
    std::string before = localToday();
    auto host = makeHost("en", DesktopHost::DateSource::LocalClock);
    app->crossPlat->checkCalendarDate();
    // Must come before the tick: once the thread is joined its answer has been handed over,
    // whereas a tick without the join could run too early and find nothing.
    host.reset(); // joins the answering thread (and takes the host's channel out)
    EXPECT_EQ(engine::hostChannel(), nullptr);
    EXPECT_EQ(app->dailyProgress.calendarYear, -1) << "the answer waits for the main thread";
    // Delivers the waiting answer on the main thread; up to here the year still holds -1, its
    // value before any date arrives.
    tick();
    std::string answered = std::to_string(app->dailyProgress.calendarYear) + "-" +
                           std::to_string(app->dailyProgress.calendarMonth) + "-" +
                           std::to_string(app->dailyProgress.calendarDay);
    std::string after = localToday();
    EXPECT_TRUE(answered == before || answered == after) << answered; // midnight may pass
    EXPECT_TRUE(app->dailyProgress.calendarDateReady);
}

TEST_F(DesktopHostTest, ManualDatesWaitForTheScript) {
    auto host = makeHost("en");
    app->crossPlat->checkCalendarDate();
    // The request is held in the host, and ticking does not answer it.
    EXPECT_EQ(host->pendingDateRequests(), 1);
    tick();
    EXPECT_EQ(app->dailyProgress.calendarYear, -1) << "no answer until the script gives one";

    // Answering clears the pending request at once, but the game sees the date only after the next
    // tick. 29 February is a real date in 2024, a leap year.
    host->answerDate(2024, 2, 29);
    EXPECT_EQ(host->pendingDateRequests(), 0);
    tick();
    EXPECT_EQ(app->dailyProgress.calendarYear, 2024);
    EXPECT_EQ(app->dailyProgress.calendarMonth, 2);
    EXPECT_EQ(app->dailyProgress.calendarDay, 29);
    EXPECT_TRUE(app->dailyProgress.calendarDateReady);

    // A new request is needed because the first has been answered. Its failure must turn the ready
    // flag, true since the last answer, back to false.
    app->crossPlat->checkCalendarDate();
    host->failDate();
    tick();
    EXPECT_FALSE(app->dailyProgress.calendarDateReady);
}

TEST_F(DesktopHostTest, TheDialogsSpeakTheHostsLanguageAndEnglishWithoutATable) {
    auto english = makeHost("en");
    // Copied out, so the English words remain for comparison after this host is released and
    // others take its place.
    const DialogWords quitEn = english->quitWords(), rateEn = english->ratingWords();
    EXPECT_EQ(quitEn.message, "Do you want to quit Numbrel?");
    EXPECT_EQ(rateEn.yes, "Rate");
    english.reset();

    // zh-HK has no table of its own name, so it also covers the step from a region to the
    // traditional table.
    for (const char* language : {"de", "ja", "zh-HK"}) {
        SCOPED_TRACE(language);
        auto host = makeHost(language);
        auto dialogs = std::make_shared<RecordingDialogs>();
        // Shared, so the test can still read the words after handing the recorder to the host.
        host->setDialogs(dialogs);
        app->crossPlat->alertviewQuitting();
        // lastWords holds one dialog's words, so these are copied before the rating popup replaces
        // them.
        const DialogWords quit = dialogs->lastWords;
        app->crossPlat->showRatingPopup();
        const DialogWords rate = dialogs->lastWords;
        // Naming std::pair in the first entry fixes the element type for the plain braces after
        // it.
        for (const auto& [local, en] : {std::pair{quit.message, quitEn.message},
                                        {quit.yes, quitEn.yes},
                                        {quit.no, quitEn.no},
                                        {rate.title, rateEn.title},
                                        {rate.message, rateEn.message},
                                        {rate.no, rateEn.no}}) {
            EXPECT_FALSE(local.empty());
            EXPECT_NE(local, en);
        }
    }

    // Tables without the dialog texts: the English words, never an empty box.
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("numbrel-dialogs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Neither this table nor the absent French one has a dialog text, which leaves the host's
    // built-in words. They must equal the ones the English host gave above.
    std::ofstream(dir / "en.txt") << "START = START\n";
    DesktopHost::Options options;
    options.language = "fr";
    options.stringsDir = dir.string();
    // Not installed: the words are asked of the host directly, with no bridge call involved.
    DesktopHost bare(options);
    EXPECT_EQ(bare.quitWords().message, quitEn.message);
    EXPECT_EQ(bare.ratingWords().no, rateEn.no);
    fs::remove_all(dir);
}

TEST_F(DesktopHostTest, DialogsAndTheNoInternetMessage) {
    auto host = makeHost("en");
    auto dialogs = std::make_shared<RecordingDialogs>();
    host->setDialogs(dialogs);
    app->crossPlat->showNoInternetToast();
    app->crossPlat->showRatingPopup();
    app->crossPlat->alertviewQuitting();
    // The toast is recorded with its text, the two dialogs by kind. Comparing the whole list also
    // checks the order and that nothing extra was shown.
    std::vector<std::string> expected = {"toast:" + host->text("NO_INTERNET"), "rating", "quit"};
    EXPECT_EQ(dialogs->shown, expected);
}

} // namespace

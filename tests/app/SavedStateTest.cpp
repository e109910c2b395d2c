/*
 * Checks how settings and player progress are kept in a key-value store: the defaults read from a
 * fresh store, the keys and types the setters write, and the text layouts of dates, months and
 * daily progress. The fixture points the process-wide store at a scratch folder, so tests share
 * the store object but not its contents. Some tests write through the setters and reopen the
 * folder to read the file back. Others put raw text under a key and read it through SavedState.
 * The format tests call the text functions directly and need no store.
 */
#include "saved/SavedState.h"

#include <climits>
#include <gtest/gtest.h>

#include "engine/storage/SettingsStore.h"
#include "support/CaseText.h"
#include "support/GameFixture.h"

namespace {

// The shared store on a scratch folder, without starting the game.
class SavedStateTest : public ::testing::Test {
protected:
    void SetUp() override { engine::settingsStore().openInFolder(folder.path()); }
    // The store outlives the fixture, so it is opened elsewhere before the scratch folder is
    // destroyed with its member.
    void TearDown() override { engine::settingsStore().open(""); }
    engine::SettingsStore& store() { return engine::settingsStore(); }
    // What a restart would read: the file on disk, not the memory copy.
    void reopen() { engine::settingsStore().openInFolder(folder.path()); }

    gametest::ScratchFolder folder;
};

TEST_F(SavedStateTest, FreshStoreReadsEveryDefault) {
    EXPECT_TRUE(SavedState::musicOn());
    EXPECT_TRUE(SavedState::sfxOn());
    EXPECT_TRUE(SavedState::hapticsOn());
    // The first is the raw stored number, the second the level worked out from it. With nothing
    // stored both are 0.
    EXPECT_EQ(SavedState::playerLevelValue(), 0);
    EXPECT_EQ(SavedState::playerLevel(), 0);
    for (int type : {0, 3, 5})
        EXPECT_EQ(SavedState::bestScore(type), 0);
    EXPECT_EQ(SavedState::signInState(), 0);
    EXPECT_EQ(SavedState::ratingPromptValue(), 0);
    // The default date is eight zeros, which parse to 0, 0, 0. That differs from a damaged date,
    // whose parts read as -1.
    EXPECT_EQ(SavedState::lastProcessedDateText(), "00000000");
    EXPECT_EQ(SavedState::lastProcessedDate(), (SavedState::StoredDate{0, 0, 0}));
    // The default month text is empty, yet the parsed form still has as many entries as days were
    // asked for.
    EXPECT_EQ(SavedState::monthProgressText(), "");
    EXPECT_EQ(SavedState::monthProgress(31), std::vector<int32_t>(31, 0));
    // Three levels, then three completion flags. The same 15, 40 and 70 stand in for single
    // damaged levels further down.
    EXPECT_EQ(SavedState::dailyProgressText(), "15,40,70,0,0,0");
    SavedState::DailyProgress daily = SavedState::dailyProgress();
    EXPECT_EQ(daily.levels[0], 15);
    EXPECT_EQ(daily.levels[1], 40);
    EXPECT_EQ(daily.levels[2], 70);
    // The flags are optionals, and an empty optional does not equal false, so this also proves
    // that each flag is present.
    for (const auto& flag : daily.completed)
        EXPECT_EQ(flag, false);
    EXPECT_EQ(SavedState::carriedStreak(), 0);
    EXPECT_TRUE(store().contents().empty()) << "reading must not write";
}

// The keys and value types are the format on disk. Renaming a key or changing its type would make
// values already saved read as defaults. Each setter is given something other than its default,
// and the three best scores differ, so a write that is skipped or lands under another score's key
// shows up.
TEST_F(SavedStateTest, KeysAndTypesAreTheStoredOnes) {
    SavedState::setMusicOn(false);
    SavedState::setSfxOn(false);
    SavedState::setPlayerLevelValue(21);
    SavedState::setHapticsOn(false);
    SavedState::setBestScore(0, 1);
    SavedState::setBestScore(3, 2);
    SavedState::setBestScore(5, 3);
    SavedState::setSignInState(2);
    SavedState::setRatingPromptValue(31337);
    SavedState::setLastProcessedDate(2024, 3, 5);
    SavedState::setMonthProgress({1, 0, 1});
    SavedState::setDailyProgress({12, 33, 58}, {true, false, false});
    SavedState::setCarriedStreak(4);

    using engine::SettingsValue;
    // The whole map is compared, so a setter that wrote an extra key would fail here as well.
    const std::map<std::string, SettingsValue> expected = {
        {"oeerf001", SettingsValue(false)},
        {"oeerf002", SettingsValue(false)},
        {"oeerf003", SettingsValue(int32_t{21})},
        {"oeerf004", SettingsValue(false)},
        {"oeerf005", SettingsValue(int32_t{1})},
        {"oeerf006", SettingsValue(int32_t{2})},
        {"oeerf007", SettingsValue(int32_t{3})},
        {"oeerf008", SettingsValue(int32_t{2})},
        {"oeerf009", SettingsValue(int32_t{31337})},
        {"oeerf015", SettingsValue(std::string("20240305"))},
        {"oeerf016", SettingsValue(std::string("101"))},
        {"oeerf017", SettingsValue(std::string("12,33,58,1,0,0"))},
        {"oeerf018", SettingsValue(int32_t{4})},
    };
    // Every setter flushes, the best endless score included: a restart reads it all back.
    reopen();
    EXPECT_EQ(store().contents(), expected);
}

TEST_F(SavedStateTest, BestScoresExistOnlyForTheThreeEndlessModes) {
    EXPECT_STREQ(SavedState::bestScoreKey(0), "oeerf005");
    EXPECT_STREQ(SavedState::bestScoreKey(3), "oeerf006");
    EXPECT_STREQ(SavedState::bestScoreKey(5), "oeerf007");
    // Types without a key get a null key, which both the setter and the getter have to handle.
    for (int type : {-1, 1, 2, 4, 6, 8, 17, 21}) {
        EXPECT_EQ(SavedState::bestScoreKey(type), nullptr) << type;
        SavedState::setBestScore(type, 500);
        EXPECT_EQ(SavedState::bestScore(type), 0);
    }
    // The zeros above could also come from a getter that ignores what is stored. An empty store
    // shows that the scores were not written at all.
    EXPECT_TRUE(store().contents().empty());
}

TEST(SavedStateFormats, DateTexts) {
    // Month and day are padded to two digits because the parser goes by position: four characters
    // for the year, two for the month, two for the day.
    EXPECT_EQ(SavedState::formatDateText(2024, 3, 5), "20240305");
    EXPECT_EQ(SavedState::formatDateText(2024, 12, 1), "20241201");
    EXPECT_EQ(SavedState::formatDateText(2025, 1, 31), "20250131");
    EXPECT_EQ(SavedState::formatDateText(2024, 10, 10), "20241010");
    // Out-of-range parts are clamped so the text keeps its eight digits.
    EXPECT_EQ(SavedState::formatDateText(-5, -1, 123), "00000099");
    // The clamp follows the digits available, not the calendar: 123456 becomes 9999, and the day
    // 123 above becomes 99, not 31.
    EXPECT_EQ(SavedState::formatDateText(123456, 7, 8), "99990708");

    EXPECT_EQ(SavedState::parseDateText("20241201"), (SavedState::StoredDate{2024, 12, 1}));
    EXPECT_EQ(SavedState::parseDateText("20250131"), (SavedState::StoredDate{2025, 1, 31}));
}

TEST(SavedStateFormats, MonthProgressTexts) {
    // A new February is 28 zeros whatever the year; the other months their own length.
    EXPECT_EQ(SavedState::emptyMonthProgressText(28), std::string(28, '0'));
    EXPECT_EQ(SavedState::emptyMonthProgressText(31), std::string(31, '0'));
    EXPECT_EQ(SavedState::formatMonthProgress({1, 1, 0, 1}), "1101");
    // The text covers four days; days five and six are past its end and read as 0.
    EXPECT_EQ(SavedState::parseMonthProgress("1101", 6), (std::vector<int32_t>{1, 1, 0, 1, 0, 0}));
    // Only the days of the month count, however long the text.
    EXPECT_EQ(SavedState::parseMonthProgress("1111111", 3), (std::vector<int32_t>{1, 1, 1}));
}

TEST(SavedStateFormats, DailyProgressTexts) {
    // Numbers are not padded here. The commas separate the parts, so their lengths may vary.
    EXPECT_EQ(SavedState::formatDailyProgress({12, 33, 58}, {true, false, false}), "12,33,58,1,0,0");
    EXPECT_EQ(SavedState::formatDailyProgress({8, 26, 75}, {true, true, true}), "8,26,75,1,1,1");
    SavedState::DailyProgress read = SavedState::parseDailyProgress("12,33,58,0,1,0");
    EXPECT_EQ(read.levels[0], 12);
    EXPECT_EQ(read.levels[1], 33);
    EXPECT_EQ(read.levels[2], 58);
    EXPECT_EQ(read.completed[0], false);
    EXPECT_EQ(read.completed[1], true);
    EXPECT_EQ(read.completed[2], false);
    // Any nonzero flag counts as complete.
    EXPECT_EQ(SavedState::parseDailyProgress("1,2,3,0,0,2").completed[2], true);
}

// Damaged or foreign texts: nothing throws or reads outside the text, and each part that does
// not parse reads as its default.
struct DateCase {
    std::string text;
    SavedState::StoredDate date;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// DateCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << "{" << casetext::quoted(c.text) << " -> " << c.date.year << ", " << c.date.month << ", "
         << c.date.day << "}";
}

// Joins the store fixture with the parameter interface, so each case runs on its own scratch
// folder. TestWithParam would not do, as it brings a second Test base class.
class DamagedDateText : public SavedStateTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DamagedDateText, ReadsMinusOneForPartsThatDoNotParse) {
    // The raw text goes in past the setter, whose clamping could not produce most of these cases.
    store().setString("oeerf015", GetParam().text);
    EXPECT_EQ(SavedState::lastProcessedDate(), GetParam().date);
}

// Parts are cut by position before they are parsed. "2024-3-5" gives "2024", "-3" and "-5", and a
// sign is not a digit, so month and day are -1. " 2024030" gives " 202", "40" and "30": the year
// fails while 40 passes as a month, because the calendar is not checked. A short last part still
// counts, as the "1" of "2024031" does.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedDateText,
    ::testing::Values(DateCase{"", {-1, -1, -1}}, DateCase{"2024", {2024, -1, -1}},
                      DateCase{"202403", {2024, 3, -1}}, DateCase{"2024031", {2024, 3, 1}},
                      DateCase{"abcdefgh", {-1, -1, -1}}, DateCase{"2024-3-5", {2024, -1, -1}},
                      DateCase{"20240305trailing", {2024, 3, 5}},
                      DateCase{std::string("\xff\xfe\x00\x01", 4), {-1, -1, -1}},
                      DateCase{std::string(5000, '9'), {9999, 99, 99}}, DateCase{" 2024030", {-1, 40, 30}},
                      DateCase{"+1234567", {-1, 45, 67}}));

struct MonthCase {
    std::string text;
    std::vector<int32_t> entries; // for a 5-day month
};

void PrintTo(const MonthCase& c, std::ostream* out) {
    *out << "{" << casetext::quoted(c.text) << " ->";
    for (int32_t entry : c.entries)
        *out << " " << entry;
    *out << "}";
}

class DamagedMonthText : public SavedStateTest, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(DamagedMonthText, ReadsNotCompletedForAnythingButOne) {
    store().setString("oeerf016", GetParam().text);
    EXPECT_EQ(SavedState::monthProgress(5), GetParam().entries);
}

// One character stands for one day. In "9191" the nines read as 0, and so does the fifth day,
// which the text does not reach. The literal with the zero byte is split so that the escape does
// not take in the digit after it, and its length is given because a C string would end at that
// byte.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedMonthText,
                         ::testing::Values(MonthCase{"", {0, 0, 0, 0, 0}}, MonthCase{"1x1", {1, 0, 1, 0, 0}},
                                           MonthCase{"9191", {0, 1, 0, 1, 0}},
                                           MonthCase{std::string(1000, '1'), {1, 1, 1, 1, 1}},
                                           MonthCase{std::string("1\0"
                                                                 "1",
                                                                 3),
                                                     {1, 0, 1, 0, 0}}));

TEST_F(SavedStateTest, MonthProgressLengthIsBoundedWhateverTheDayCount) {
    store().setString("oeerf016", std::string(100, '1'));
    // A negative day count gives an empty list, and a huge one stops at 31 entries instead of
    // sizing a list from it.
    EXPECT_EQ(SavedState::monthProgress(-4).size(), 0u);
    EXPECT_EQ(SavedState::monthProgress(INT_MAX).size(), 31u);
    EXPECT_EQ(SavedState::emptyMonthProgressText(INT_MAX).size(), 31u);
}

// An empty optional means the text had nothing for that part, which is not the same as a part that
// was there and read as its default.
struct DailyCase {
    std::string text;
    std::array<std::optional<int32_t>, 3> levels;
    std::array<std::optional<bool>, 3> completed;
};

// Parts the loader leaves alone show as "-".
void PrintTo(const DailyCase& c, std::ostream* out) {
    *out << "{" << casetext::quoted(c.text) << " -> levels";
    for (const std::optional<int32_t>& level : c.levels)
        *out << " " << (level ? std::to_string(*level) : "-");
    *out << ", completed";
    for (const std::optional<bool>& done : c.completed)
        *out << " " << (done ? (*done ? "1" : "0") : "-");
    *out << "}";
}

class DamagedDailyText : public SavedStateTest, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(DamagedDailyText, ReadsDefaultsForPartsThatDoNotParse) {
    store().setString("oeerf017", GetParam().text);
    SavedState::DailyProgress read = SavedState::dailyProgress();
    EXPECT_EQ(read.levels, GetParam().levels);
    EXPECT_EQ(read.completed, GetParam().completed);
}

using L = std::array<std::optional<int32_t>, 3>;
using C = std::array<std::optional<bool>, 3>;
constexpr std::nullopt_t none = std::nullopt;

// A level counts once a comma follows it: in "15,40" the 40 stays empty, while the flag that ends
// "12,33,58,1" is read without one. Levels outside 1 to 99, numbers too large for 32 bits and
// numbers with a leading space fall back to 15, 40 or 70 by position. A flag of "1 " or -1 reads
// as false, and parts after the sixth are ignored.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedDailyText,
                         ::testing::Values(
                             // Parts the text does not reach stay empty: the loader keeps what it had.
                             DailyCase{"", L{none, none, none}, C{none, none, none}},
                             DailyCase{"15,40", L{15, none, none}, C{none, none, none}},
                             DailyCase{"15,40,70", L{15, 40, none}, C{none, none, none}},
                             DailyCase{"12,33,58,1", L{12, 33, 58}, C{true, none, none}},
                             // Parts that are there but not numbers, or not level numbers, read as defaults.
                             DailyCase{"a,b,c,d,e,f", L{15, 40, 70}, C{false, false, false}},
                             DailyCase{",,,,,", L{15, 40, 70}, C{false, false, false}},
                             DailyCase{"0,100,-3,1,1,1", L{15, 40, 70}, C{true, true, true}},
                             DailyCase{"99999999999999999999,5,7,1,x,-1", L{15, 5, 7}, C{true, false, false}},
                             DailyCase{" 8, 9,10,1 ,1,1", L{15, 40, 10}, C{false, true, true}},
                             DailyCase{"1,2,3,4,5,6,7,8", L{1, 2, 3}, C{true, true, true}},
                             DailyCase{std::string(3000, ','), L{15, 40, 70}, C{false, false, false}}));

TEST_F(SavedStateTest, ValuesOfTheWrongTypeReadAsDefaults) {
    // The type is not converted: as a number 70 would be level 10, and the 0 below would turn the
    // music off.
    store().setString("oeerf003", "70");
    store().setInt("oeerf001", 0);
    store().setBool("oeerf017", true);
    EXPECT_EQ(SavedState::playerLevel(), 0);
    EXPECT_TRUE(SavedState::musicOn());
    EXPECT_EQ(SavedState::dailyProgress().levels[0], 15);
}

TEST_F(SavedStateTest, PlayerLevelArithmetic) {
    // Stored 7 × level; a value between steps reads down, and the next level writes a multiple.
    struct Case {
        int32_t stored;
        int32_t level;
        int32_t next;
    };
    // For 20, 20 / 7 rounds down to level 2 and the next value is 3 * 7 = 21. For 5000 the
    // quotient 714 is held at 99, so the next value is 100 * 7 = 700. Negative values count as
    // level 0.
    for (Case c : {Case{0, 0, 7}, Case{6, 0, 7}, Case{7, 1, 14}, Case{20, 2, 21}, Case{21, 3, 28},
                   Case{686, 98, 693}, Case{693, 99, 700},
                   // Damaged values stay inside the campaign and never overflow.
                   Case{-50, 0, 7}, Case{INT_MIN, 0, 7}, Case{5000, 99, 700}, Case{INT_MAX, 99, 700}}) {
        store().setInt("oeerf003", c.stored);
        EXPECT_EQ(SavedState::playerLevel(), c.level) << c.stored;
        EXPECT_EQ(SavedState::nextPlayerLevelValue(c.stored), c.next) << c.stored;
    }
}

} // namespace

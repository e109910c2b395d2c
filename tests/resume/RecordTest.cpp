// The game record's text, the resume file's envelope, the replays folder and the random
// stream's saved state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "SimRun.h"
#include "engine/core/Random.h"
#include "engine/storage/SettingsStore.h"
#include "resume/GameRecord.h"
#include "resume/ResumeFile.h"

namespace {

using resume::GameRecord;
using resume::InputEvent;

// Sets only the kind and leaves the other fields at their defaults. A kind that does not write a
// field to the text can then still compare equal after a round trip.
InputEvent event(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}

// Every kind of event, with coordinates and lengths that only come back exactly when floats
// are written in full.
GameRecord everyKindOfRecord() {
    GameRecord r;
    r.width = 1080.0f;
    r.height = 1920.0f;
    r.startedInFrame = true;
    // The fixed seed gives the same state text on every run, and the one draw saves a stream that
    // has already been used.
    engine::Random random(77);
    random.next();
    r.randomState = random.exportState();
    std::map<std::string, engine::SettingsValue> settings{{"a", true}, {"b", int32_t{-5}}, {"c", std::string("x y\n\x01")}};
    r.settings = engine::SettingsStore::encode(settings);
    r.selection.levelIndex = 24;
    r.selection.goalType = 4;
    r.selection.daily = true;
    r.selection.dailySlot = 2;
    r.selection.dailyLevels = {3, 40, 77};
    r.selection.dailyCompleted = {true, false, true};
    r.selection.calendar = {2024, 2, 29};
    r.selection.calendarReady = true;
    r.selection.monthProgress = {0, 1, 2, 0};
    // The first two ticks are equal and adjacent, so they become one event with count 2. The third
    // has another length and starts its own event, so three calls leave two events.
    r.addTick(1.0f / 60.0f);
    r.addTick(1.0f / 60.0f);
    r.addTick(1.0f / 30.0f);
    for (auto kind : {InputEvent::Kind::TouchBegan, InputEvent::Kind::TouchMoved, InputEvent::Kind::TouchEnded,
                      InputEvent::Kind::TouchCancelled}) {
        // The four touch kinds become events 2 to 5, with the same finger and point, so a
        // difference after reading comes from the kind alone.
        InputEvent e = event(kind);
        e.id = 3;
        e.x = 540.123456f;
        e.y = -0.1f;
        r.add(e);
    }
    // One event serves for both key kinds: only its kind changes between the two adds, so press
    // and release both carry key 1.
    InputEvent key = event(InputEvent::Kind::KeyPressed);
    key.key = 1;
    r.add(key);
    key.kind = InputEvent::Kind::KeyReleased;
    r.add(key);
    r.add(event(InputEvent::Kind::Background));
    r.add(event(InputEvent::Kind::Foreground));
    InputEvent date = event(InputEvent::Kind::Date);
    date.values = {2024, 13, -4}; // the host may answer nonsense; the record keeps it as given
    r.add(date);
    r.add(event(InputEvent::Kind::DateFailed));
    r.add(event(InputEvent::Kind::Hold));
    InputEvent tap = event(InputEvent::Kind::ReleaseTap);
    // 248.4 has no exact float form and is written as 248.399994, while 474 is written without
    // decimals. The table of broken records searches for exactly that text.
    tap.x = 248.4f;
    tap.y = 474.0f;
    r.add(tap);
    InputEvent focusKey = event(InputEvent::Kind::ReleaseKey);
    focusKey.key = 5;
    r.add(focusKey);
    r.add(event(InputEvent::Kind::Release));
    r.add(event(InputEvent::Kind::MusicEnded));
    return r;
}

TEST(GameRecord, ComesBackExactlyFromItsText) {
    const GameRecord r = everyKindOfRecord();
    ASSERT_EQ(r.events.size(), 17u) << "two equal ticks fold into one";
    EXPECT_EQ(r.events[0].count, 2);
    resume::ParseError error;
    auto back = resume::parseRecord(resume::writeRecord(r), error);
    ASSERT_TRUE(back) << error.line << ": " << error.message;
    // The comparison catches a value that was lost or changed in reading. The second writing also
    // catches a difference in a written field that the comparison might overlook.
    EXPECT_TRUE(*back == r);
    EXPECT_EQ(resume::writeRecord(*back), resume::writeRecord(r));
}

// One way to spoil the good text, and the line, counted from 1, that the parser must name for it.
struct BadRecord {
    std::string from, to; // replace the first `from` of a good record's text by `to`
    int line;
};

// GoogleTest finds this by its name and signature and uses it to print the parameter when a case
// fails.
void PrintTo(const BadRecord& b, std::ostream* os) {
    *os << "{\"" << b.from << "\" -> \"" << b.to << "\", line " << b.line << "}";
}

class BrokenRecords : public ::testing::TestWithParam<BadRecord> {};

TEST_P(BrokenRecords, AreRefusedNamingTheLine) {
    std::string text = resume::writeRecord(everyKindOfRecord());
    // Only the first match is replaced, so a pattern must first occur on the line it means to
    // break. The end marker is searched with its newlines for this reason: a bare "end" would
    // match inside "touch-ended". The check on the position makes a pattern that no longer occurs
    // fail by name.
    const size_t at = text.find(GetParam().from);
    ASSERT_NE(at, std::string::npos) << GetParam().from;
    text.replace(at, GetParam().from.size(), GetParam().to);
    resume::ParseError error;
    EXPECT_FALSE(resume::parseRecord(text, error));
    EXPECT_EQ(error.line, GetParam().line) << error.message;
    EXPECT_FALSE(error.message.empty());
}

// Line numbers of the good record: 1 header, 2 screen, 3 start, 4 random, 5 settings,
// 6 selection, 7 daily, 8 calendar, 9 month, 10 events, 11..25 one a line, 26 end.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenRecords,
    ::testing::Values(
        BadRecord{"numbrel-record 2", "numbrel-record 3", 1}, BadRecord{"numbrel-record", "notes", 1},
        BadRecord{"screen 1080", "screen -1080", 2}, BadRecord{"start in-frame", "start later", 3},
        BadRecord{"random ", "random 1 2 3 ", 4}, BadRecord{"settings ", "settings zz", 5},
        BadRecord{"selection 24", "selection 24 9", 6}, BadRecord{"daily 3", "daily 3 2", 7},
        BadRecord{"calendar 2024 2 29 1", "calendar 2024 2 29 7", 8}, BadRecord{"month 0", "month x", 9},
        BadRecord{"events", "event", 10}, BadRecord{"tick 0.0166666675 2", "tick 0.0166666675 0", 11},
        BadRecord{"tick 0.0166666675 2", "tick 0.0166666675 2000000000", 11},
        BadRecord{"touch-began 3", "touch-began 99", 13}, BadRecord{"key-pressed 1", "key-pressed", 17},
        BadRecord{"date-failed", "jump", 22},
        BadRecord{"release-tap - 248.399994 474", "release-tap - nan 1", 24},
        BadRecord{"touch-began 3 -", "touch-began 3 a;b", 13},
        BadRecord{"touch-began 3 - ", "touch-began 3 ", 13}, BadRecord{"release-key 5", "release-key 99", 25},
        BadRecord{"release-key 5", "release-key", 25}, BadRecord{"\nend\n", "\n", 28},
        BadRecord{"\nend\n", "\nend\ntick 1\n", 29}));

// A record of the first version, whose touches are at screen points, still reads (and is
// written as it was); a control's name in it is refused.
TEST(GameRecord, OfTheFirstVersionStillReadsAtScreenPoints) {
    std::string text = resume::writeRecord(everyKindOfRecord());
    // Both headers have the same length, so only the version digit changes.
    text.replace(0, std::string("numbrel-record 2").size(), "numbrel-record 1");
    for (const char* named : {"touch-began 3 - ", "release-tap - "}) {
        const size_t at = text.find(named);
        ASSERT_NE(at, std::string::npos) << named;
        // Drops the last two characters of the match, the dash and its space that stand for "no
        // control named". The position is searched again for each pattern because the first
        // removal shifts what follows.
        text.erase(at + std::string(named).size() - 2, 2);
    }
    resume::ParseError error;
    auto old = resume::parseRecord(text, error);
    ASSERT_TRUE(old) << error.line << ": " << error.message;
    EXPECT_TRUE(old->screenCoordinates);
    // Events 0 and 1 are the ticks, so event 2 is the first touch. Its x must be the very same
    // float, not just a near one.
    EXPECT_EQ(old->events[2].x, 540.123456f);
    // Writing keeps the version that was read: an old record is not turned into a newer one.
    EXPECT_EQ(resume::writeRecord(*old), text);
    std::string named = text;
    named.replace(named.find("touch-began 3 "), std::string("touch-began 3 ").size(),
                  "touch-began 3 settingsButton ");
    EXPECT_FALSE(resume::parseRecord(named, error));
    EXPECT_EQ(error.line, 13);
}

// An empty file names its first line, as every refusal names a line of the text (found by the
// game_record fuzz target: it said "line 0").
TEST(GameRecord, AnEmptyTextIsRefusedAtItsFirstLine) {
    // The second text has one line with nothing on it, and must be refused at the same place as no
    // text at all.
    for (const char* text : {"", "\n"}) {
        resume::ParseError error;
        EXPECT_FALSE(resume::parseRecord(text, error));
        EXPECT_EQ(error.line, 1) << '"' << text << '"';
        EXPECT_FALSE(error.message.empty());
    }
}

// The music line came after the first records: with it or without it a record reads, and a
// broken one is named.
TEST(GameRecord, KeepsTheMusicAsTheGameBeganAndStillReadsRecordsWithoutIt) {
    GameRecord r = everyKindOfRecord();
    r.selection.musicTrack = 3;
    r.selection.musicPlaying = true;
    const std::string text = resume::writeRecord(r);
    ASSERT_NE(text.find("\nmusic 3 1\nevents\n"), std::string::npos);
    resume::ParseError error;
    auto back = resume::parseRecord(text, error);
    ASSERT_TRUE(back) << error.line << ": " << error.message;
    EXPECT_TRUE(*back == r);
    EXPECT_EQ(back->selection.musicTrack, 3);

    // The record helper sets no track, and a record without one writes no music line, which gives
    // the older form.
    const std::string without = resume::writeRecord(everyKindOfRecord());
    ASSERT_EQ(without.find("\nmusic "), std::string::npos);
    back = resume::parseRecord(without, error);
    ASSERT_TRUE(back) << error.line << ": " << error.message;
    EXPECT_EQ(back->selection.musicTrack, -1) << "not known: the music is left as it is";

    // In turn: the playing flag is missing, the flag is neither 0 nor 1, the track is negative,
    // the track is not a number. A track of -1 means "not known" in memory but is refused in the
    // text.
    for (const char* bad : {"music 3\n", "music 3 2\n", "music -1 1\n", "music x 1\n"}) {
        std::string broken = text;
        broken.replace(broken.find("music 3 1\n"), std::string("music 3 1\n").size(), bad);
        EXPECT_FALSE(resume::parseRecord(broken, error)) << bad;
        EXPECT_EQ(error.line, 10) << bad;
    }
}

TEST(RandomState, ContinuesTheSameDrawsAndRefusesAnythingElse) {
    // The two streams start from different seeds, so their draws can agree only through the
    // imported state. The 1,000 draws before saving make it a state from the middle of a stream,
    // not a fresh one.
    engine::Random a(2024);
    for (int i = 0; i < 1000; ++i) a.next();
    const std::string saved = a.exportState();
    engine::Random b(1);
    ASSERT_TRUE(b.importState(saved));
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(a.uniformInt(-9, 9), b.uniformInt(-9, 9)) << "draw " << i;

    // The expected value comes from a second stream with the same seed, so the one under test has
    // drawn nothing when it is offered the bad states.
    engine::Random c(5);
    const uint32_t expected = engine::Random(5).next();
    // Empty, far too few numbers, cut in half, one number too many, and a stray letter in front.
    // The half and the longer text begin like a good state, so a reader that stored numbers as it
    // went would disturb the stream before refusing.
    for (const std::string& bad : {std::string(), std::string("1 2 3"), saved.substr(0, saved.size() / 2),
                                   saved + " 17", std::string("x") + saved})
        EXPECT_FALSE(c.importState(bad)) << bad.substr(0, 30);
    EXPECT_EQ(c.next(), expected) << "a refused state leaves the stream alone";
}

// A real resume file, made by a game in the simulator and killed.
const std::string& realResumeFile() {
    // The game is played once, at the first call, and the tests in this process share its bytes.
    // They are read while the temporary folder still exists, and tests that damage them work on a
    // copy.
    static const std::string bytes = [] {
        simrun::Folder folder;
        const std::string data = folder.sub("data");
        // Half a second lets the right swipe settle. The kill comes only 0.1 seconds after the up
        // swipe, so the file holds a settled board with a move still under way.
        simrun::run(folder.path(), "play",
                    "data-dir " + data + "\nseed 3\nstart\nwait 2\nlevel 3\nwait 1\ntap 540 492.9\nwait 1\n"
                    "swipe right\nwait 0.5\nswipe up\nwait 0.1\nbackground\nkill\n");
        return simrun::readFile(data + "/" + resume::kResumeFileName);
    }();
    return bytes;
}

TEST(ResumeFile, ReadsBackWhatWasWritten) {
    const std::string& bytes = realResumeFile();
    // Without bytes the loops in the tests below would run no rounds and pass without checking
    // anything.
    ASSERT_FALSE(bytes.empty());
    std::string why;
    auto data = resume::decodeResume(bytes, why);
    ASSERT_TRUE(data) << why;
    // Decoding and encoding again must give the same bytes, so nothing in the file may be dropped
    // or reordered on the way through.
    EXPECT_EQ(resume::encodeResume(*data), bytes);
    // The state of the last settled moment (after the first swipe) and the swipe under way.
    ASSERT_TRUE(data->saved);
    EXPECT_EQ(data->saved->selection.levelIndex, 3);
    EXPECT_TRUE(data->saved->board.settled());
    EXPECT_EQ(data->saved->board.lastDirection, 1) << "the first swipe went right";
    EXPECT_EQ(data->saved->inFlight.kind, resume::InFlight::Kind::Swipe);
    EXPECT_EQ(data->saved->inFlight.direction, 0) << "up was under way";
}

TEST(ResumeFile, RefusesEveryTruncation) {
    const std::string& bytes = realResumeFile();
    ASSERT_FALSE(bytes.empty());
    std::string why;
    // Starts at length 0 and stops one byte short of the whole file, so every proper prefix is
    // tried and the good file is not.
    for (size_t length = 0; length < bytes.size(); ++length)
        ASSERT_FALSE(resume::decodeResume(bytes.substr(0, length), why)) << "cut to " << length;
}

TEST(ResumeFile, RefusesAFlippedBitOrByteAnywhere) {
    const std::string& bytes = realResumeFile();
    ASSERT_FALSE(bytes.empty());
    std::string why;
    // The masks flip the lowest bit, the bit that changes the case of an ASCII letter, the top
    // bit, and all eight. None is zero, so each damaged copy differs from the good file in exactly
    // one byte.
    for (unsigned char mask : {0x01, 0x20, 0x80, 0xFF}) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(damaged[i] ^ mask);
            ASSERT_FALSE(resume::decodeResume(damaged, why)) << "byte " << i << " ^ " << int(mask);
        }
    }
}

TEST(ResumeFile, NamesWhatIsWrong) {
    const std::string& bytes = realResumeFile();
    ASSERT_FALSE(bytes.empty());
    struct Case {
        std::string bytes;
        const char* why;
    };
    // Only the version digit changes, and the reason must name that version rather than speak of
    // general damage.
    std::string future = bytes;
    future.replace(0, std::string("numbrel-resume 2").size(), "numbrel-resume 3");
    std::string longer = bytes + "x";
    const Case cases[] = {{future, "version 3"},
                          {bytes.substr(0, bytes.size() - 1), "truncated"},
                          {longer, "longer"},
                          {"PNG\r\n", "not a resume file"},
                          {"", "not a resume file"}};
    for (const Case& c : cases) {
        // A fresh string for each case, so a reason left by the one before cannot satisfy the
        // check.
        std::string why;
        EXPECT_FALSE(resume::decodeResume(c.bytes, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// Records 1 to 25 go in and 6 to 25 stay. With the player's own notes that makes 21 names.
TEST(ReplayFolder, KeepsTheNewestTwentyAndNothingElseIsTouched) {
    simrun::Folder folder;
    const std::string replays = folder.path() + "/replays";
    std::filesystem::create_directories(replays);
    simrun::writeFile(replays + "/notes.txt", "mine");
    for (int i = 1; i <= 25; ++i) ASSERT_TRUE(resume::archiveRecord(replays, "record " + std::to_string(i) + "\n"));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(replays)) names.insert(entry.path().filename().string());
    ASSERT_EQ(names.size(), 21u);
    EXPECT_TRUE(names.count("notes.txt"));
    // These two names are the edge of the limit: 5 is the newest record removed and 6 the oldest
    // one kept.
    EXPECT_FALSE(names.count("game-000005.record"));
    EXPECT_TRUE(names.count("game-000006.record"));
    EXPECT_EQ(simrun::readFile(replays + "/game-000025.record"), "record 25\n");
    for (const std::string& name : names) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

} // namespace

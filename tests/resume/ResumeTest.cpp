// A game ended by the system comes back as it was: played in the simulator up to a moment,
// sent to the background and killed, then started again on the same data folder. The resumed
// game, released from its pause panel, must reach the very dump of the same game that was only
// backgrounded and brought back, given the same input after that.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SimRun.h"
#include "resume/ResumeFile.h"
#include "saved/PlayRecords.h"

namespace {

namespace fs = std::filesystem;

std::string goldenScript(const std::string& name) {
    return simrun::readFile(std::string(NUMBREL_SOURCE_DIR) + "/tests/golden/scripts/" + name);
}

// A golden script cut after its n-th swipe (1-based) and a wait: what comes before and after.
struct Cut {
    std::string setup;  // the lines a relaunch repeats: size, language, missing host methods
    std::string before; // from the first line to the moment of the interruption
    std::string after;
};

Cut cutScript(const std::string& script, int swipe, const std::string& wait) {
    const std::vector<std::string> lines = simrun::scriptLines(script);
    Cut cut;
    size_t at = lines.size();
    int swipes = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string verb = lines[i].substr(0, lines[i].find(' '));
        if (verb == "size" || verb == "lang" || verb == "host-missing") cut.setup += lines[i] + "\n";
        if (verb == "swipe" && ++swipes == swipe) {
            at = i + 1;
            break;
        }
    }
    EXPECT_LT(at, lines.size()) << "the script has fewer than " << swipe << " swipes";
    cut.before = simrun::join(lines, 0, at) + "wait " + wait + "\n";
    cut.after = simrun::join(lines, at, lines.size()) + "dump\n";
    return cut;
}

struct Interruption {
    const char* name;
    const char* script;
    int swipe;
    const char* wait;
    // Checked on the dump taken just before the game went to the background.
    std::vector<std::pair<std::string, std::string>> atKill;
};

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

struct Runs {
    simrun::Result uninterrupted, killed, resumed;
    std::string data;
};

// The same game three ways: backgrounded and brought back; backgrounded and killed; started
// again on the killed one's folder, released with Back, then given the same input.
Runs interrupt(const simrun::Folder& folder, const Interruption& c) {
    const Cut cut = cutScript(goldenScript(c.script), c.swipe, c.wait);
    Runs runs;
    runs.data = folder.sub("killed");
    runs.uninterrupted = simrun::run(folder.path(), "uninterrupted",
                                     "data-dir " + folder.sub("kept") + "\n" + cut.before +
                                         "background\nforeground\n" + cut.after);
    runs.killed = simrun::run(folder.path(), "killed",
                              "data-dir " + runs.data + "\n" + cut.before + "dump\nbackground\nkill\n");
    runs.resumed = simrun::run(folder.path(), "resumed",
                               "data-dir " + runs.data + "\n" + cut.setup + "start\nwait 3\ndump\nback\n" + cut.after);
    return runs;
}

class ResumeAfterKill : public ::testing::TestWithParam<Interruption> {};

TEST_P(ResumeAfterKill, ComesBackPausedAndPlaysOnAsTheUninterruptedGame) {
    simrun::Folder folder;
    const Runs runs = interrupt(folder, GetParam());
    ASSERT_EQ(runs.uninterrupted.status, 0) << runs.uninterrupted.err;
    ASSERT_EQ(runs.killed.status, 0) << runs.killed.err;
    ASSERT_EQ(runs.resumed.status, 0) << runs.resumed.err;
    const std::vector<std::string> killed = runs.killed.dumps();
    const std::vector<std::string> resumed = runs.resumed.dumps();
    ASSERT_FALSE(killed.empty());
    ASSERT_GE(resumed.size(), 2u);
    const std::string& atKill = killed.back();
    for (const auto& [key, value] : GetParam().atKill) EXPECT_EQ(simrun::gameField(atKill, key), value) << key;

    // Back on the next launch, behind the pause panel: the board, score and clocks as they were.
    const std::string& shown = resumed.front();
    EXPECT_NE(shown.find("\"scene\":\"game\""), std::string::npos) << shown.substr(0, 200);
    EXPECT_NE(shown.find("\"panelQuitButton\""), std::string::npos) << "the pause panel is open";
    for (const char* key : {"goalProgress", "timeLeft", "levelIndex", "endless", "daily", "ended"})
        EXPECT_EQ(simrun::gameField(shown, key), simrun::gameField(atKill, key)) << key;
    for (const char* key : {"\"rows\":", "\"locked\":", "\"queue\":"}) {
        auto part = [&](const std::string& dump) { return dump.substr(dump.find(key), 120); };
        EXPECT_EQ(part(shown), part(atKill)) << key;
    }

    // And from there on the same game as the one that was never killed.
    EXPECT_EQ(simrun::gamePart(resumed.back()), simrun::gamePart(runs.uninterrupted.dumps().back()));
    EXPECT_EQ(runs.resumed.err.find("set aside"), std::string::npos) << runs.resumed.err;

    // The records count what the game played once: the part played back is not counted again.
    PlayRecords kept, killedAndResumed;
    kept.openInFolder(folder.sub("kept"));
    killedAndResumed.openInFolder(runs.data);
    EXPECT_EQ(killedAndResumed.clears(), kept.clears());
    EXPECT_EQ(killedAndResumed.perfectClears(), kept.perfectClears());
    for (PlayRecords::Mode mode : PlayRecords::modes) {
        EXPECT_EQ(killedAndResumed.won(mode), kept.won(mode)) << static_cast<int>(mode);
        EXPECT_EQ(killedAndResumed.lost(mode), kept.lost(mode)) << static_cast<int>(mode);
    }
}

// Games played through the scene reach the records: a won level with its two clears (one of
// them perfect), and an endless game that ends.
TEST(PlayedGames, AreCountedInTheRecords) {
    simrun::Folder folder;
    const std::string data = folder.sub("data");
    for (const char* script : {"001-play-type00-level03-phone-s100.sim", "242-endless0-phone-s31.sim"}) {
        const simrun::Result run =
            simrun::run(folder.path(), script, "data-dir " + data + "\n" + goldenScript(script));
        ASSERT_EQ(run.status, 0) << script << run.err;
    }
    PlayRecords records;
    records.openInFolder(data);
    EXPECT_EQ(records.won(PlayRecords::Mode::Campaign), 1);
    EXPECT_EQ(records.lost(PlayRecords::Mode::Campaign), 0);
    EXPECT_EQ(records.played(PlayRecords::Mode::Classic), 1);
    EXPECT_EQ(records.lost(PlayRecords::Mode::Classic), 1);
    EXPECT_GE(records.clears(), 2);
    EXPECT_GE(records.perfectClears(), 1);
}

// Golden scripts cut at a swipe: 0.05 s after a swipe the tile is still sliding; a row that
// sums to 11 is cleared about 0.6 s after its swipe (the clear delay, then the animation).
INSTANTIATE_TEST_SUITE_P(
    Moments, ResumeAfterKill,
    ::testing::Values(
        Interruption{"MidMove", "001-play-type00-level03-phone-s100.sim", 2, "0.05", {{"inputEnabled", "false"}}},
        Interruption{"BeforeAClear", "001-play-type00-level03-phone-s100.sim", 5, "0.45",
                     {{"inputEnabled", "false"}, {"goalProgress", "0"}}},
        Interruption{"MidClear", "001-play-type00-level03-phone-s100.sim", 5, "0.75",
                     {{"inputEnabled", "false"}}},
        Interruption{"PanicCountdown", "041-play-type08-level04-phone-s108.sim", 4, "0.37", {{"ended", "false"}}},
        Interruption{"SelectorFuseBurning", "021-play-type04-level25-phone-s104.sim", 3, "1.6",
                     {{"inputEnabled", "true"}}},
        Interruption{"Endless", "242-endless0-phone-s31.sim", 6, "0.1", {{"endless", "true"}}},
        Interruption{"Daily", "119-daily-play-slot1-s131.sim", 3, "0.2", {{"daily", "true"}}}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

TEST(ResumeAfterKill, ThePanicCountdownComesBackToTheTenth) {
    simrun::Folder folder;
    const Runs runs = interrupt(folder, Interruption{"", "041-play-type08-level04-phone-s108.sim", 4, "0.37", {}});
    const std::string left = simrun::gameField(runs.killed.dumps().back(), "timeLeft");
    ASSERT_FALSE(left.empty());
    // The script dumps the level before START too: the countdown has run since.
    std::string full;
    const std::string level = simrun::gameField(runs.killed.dumps().back(), "levelIndex");
    for (const std::string& dump : runs.killed.dumps())
        if (full.empty() && simrun::gameField(dump, "levelIndex") == level) full = simrun::gameField(dump, "timeLeft");
    ASSERT_FALSE(full.empty());
    EXPECT_LT(std::stod(left), std::stod(full) - 1.0) << "the countdown was running";
    EXPECT_GT(std::stod(left), 0.0);
    EXPECT_EQ(simrun::gameField(runs.resumed.dumps().front(), "timeLeft"), left);
}

// A resumed game's own record holds its wait behind the panel: killed again it comes back again,
// and its record replays to the same game. The second launch rebuilds its scene from the saved
// state, so its notifications are only those shown since.
TEST(ResumeAfterKill, AResumedGameKilledAgainComesBackAgainAndReplays) {
    simrun::Folder folder;
    const std::string script = goldenScript("001-play-type00-level03-phone-s100.sim");
    const Cut first = cutScript(script, 3, "0.05");
    const Cut second = cutScript(script, 6, "0.3");
    // The swipes between the two moments, as the second cut's lead-in past the first one.
    const std::string between = second.before.substr(first.before.size() - std::string("wait 0.05\n").size());
    const std::string data = folder.sub("killed");
    const std::string record = folder.path() + "/game.record";
    const simrun::Result kept = simrun::run(folder.path(), "kept",
                                            "data-dir " + folder.sub("kept") + "\n" + first.before +
                                                "background\nforeground\n" + between +
                                                "background\nforeground\n" + second.after);
    simrun::run(folder.path(), "first", "data-dir " + data + "\n" + first.before + "background\nkill\n");
    simrun::run(folder.path(), "second",
                "data-dir " + data + "\nstart\nwait 3\nback\n" + between + "background\nkill\n");
    const simrun::Result third = simrun::run(folder.path(), "third",
                                             "data-dir " + data + "\nstart\nwait 3\nback\n" + second.after +
                                                 "save-record " + record + "\n");
    ASSERT_EQ(third.status, 0) << third.err;
    const std::string keptEnd = kept.dumps().back();
    EXPECT_EQ(simrun::gameModel(third.dumps().back()), simrun::gameModel(keptEnd));
    EXPECT_TRUE(
        simrun::endsWith(simrun::notifications(keptEnd), simrun::notifications(third.dumps().back())));
    EXPECT_NE(simrun::readFile(record).find("\nhold\n"), std::string::npos) << "the waits are in the record";
    EXPECT_NE(simrun::readFile(record).find("\nstate "), std::string::npos)
        << "it starts from the saved state";
    const simrun::Result replayed = simrun::run(folder.path(), "replayed", "", "--replay " + record);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(simrun::gamePart(replayed.dumps().back()), simrun::gamePart(third.dumps().back()));
}

// A game brought back mid-move and released goes to the background again before that move
// ends: the frames it played before and after the launch are both kept, and the next launch
// is again exactly the game never killed.
TEST(ResumeAfterKill, TwiceInTheSameMoveComesBackToTheUninterruptedGame) {
    simrun::Folder folder;
    const Cut cut = cutScript(goldenScript("001-play-type00-level03-phone-s100.sim"), 5, "0.2");
    const std::string data = folder.sub("killed");
    const simrun::Result kept =
        simrun::run(folder.path(), "kept",
                    "data-dir " + folder.sub("kept") + "\n" + cut.before +
                        "background\nforeground\nwait 0.15\ndump\nbackground\nforeground\n" + cut.after);
    simrun::run(folder.path(), "first", "data-dir " + data + "\n" + cut.before + "background\nkill\n");
    simrun::run(folder.path(), "second",
                "data-dir " + data + "\n" + cut.setup +
                    "start\nwait 3\nback\nwait 0.15\ndump\nbackground\nkill\n");
    const simrun::Result third =
        simrun::run(folder.path(), "third",
                    "data-dir " + data + "\n" + cut.setup + "start\nwait 3\ndump\nback\n" + cut.after);
    ASSERT_EQ(third.status, 0) << third.err;
    // Behind the panel, the move as far on as it was at the second background.
    size_t dumpsBefore = 0;
    for (const std::string& line : simrun::scriptLines(cut.before))
        dumpsBefore += line == "dump" ? 1 : 0;
    ASSERT_GT(kept.dumps().size(), dumpsBefore);
    const std::string atBackground = kept.dumps()[dumpsBefore];
    ASSERT_GE(third.dumps().size(), 2u);
    for (const char* key : {"\"rows\":", "\"queue\":", "\"labels\":"}) {
        auto part = [&](const std::string& dump) { return dump.substr(dump.find(key), 400); };
        EXPECT_EQ(part(third.dumps().front()), part(atBackground)) << key;
    }
    EXPECT_EQ(simrun::gameModel(third.dumps().back()), simrun::gameModel(kept.dumps().back()));
    EXPECT_EQ(third.err.find("set aside"), std::string::npos) << third.err;
}

// A keyboard player finds the resumed game's panel as a finger does: Tab moves the focus on it
// (the panel stays open), Back then closes it, and the game goes on as the one never killed;
// the record keeps the key that ended the wait, so its replay reaches the same game.
TEST(ResumeAfterKill, TheKeyboardWorksThePanelOfAResumedGame) {
    simrun::Folder folder;
    const Cut cut = cutScript(goldenScript("001-play-type00-level03-phone-s100.sim"), 3, "0.05");
    const std::string data = folder.sub("killed");
    const std::string record = folder.path() + "/game.record";
    const simrun::Result kept = simrun::run(folder.path(), "kept",
                                            "data-dir " + folder.sub("kept") + "\n" + cut.before +
                                                "background\nforeground\n" + cut.after);
    simrun::run(folder.path(), "first", "data-dir " + data + "\n" + cut.before + "background\nkill\n");
    const simrun::Result resumed =
        simrun::run(folder.path(), "resumed",
                    "data-dir " + data + "\n" + cut.setup + "start\nwait 3\nkey tab\nwait 0.2\ndump\nback\nwait 0.2\n" +
                        cut.after + "save-record " + record + "\n");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const std::vector<std::string> dumps = resumed.dumps();
    ASSERT_GE(dumps.size(), 2u);
    const std::string& tabbed = dumps.front();
    EXPECT_NE(tabbed.find("\"panelQuitButton\""), std::string::npos) << "the panel is still open";
    EXPECT_EQ(tabbed.find("\"focus\":\"\""), std::string::npos) << "Tab focused one of its buttons";
    EXPECT_EQ(simrun::gamePart(dumps.back()), simrun::gamePart(kept.dumps().back()));
    EXPECT_NE(simrun::readFile(record).find("\nrelease-key "), std::string::npos);
    const simrun::Result replayed = simrun::run(folder.path(), "replayed", "", "--replay " + record);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(simrun::gamePart(replayed.dumps().back()), simrun::gamePart(kept.dumps().back()));
}

// Music draws from the game's random stream: a game restarted from its pause panel keeps the
// track that plays (the first game drew it), and a track that ends mid-game draws the next one.
// The saved state holds the stream as it stood after those draws, or the resumed game parts
// from the one it was; its own record, played again, gives the resumed game.
struct MusicCase {
    const char* name;
    std::string setup;  // up to the game's first swipe
    std::string played; // swipes and waits before the interruption
    const char* end;    // the record must hold this line
};

void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }

class MusicOfAResumedGame : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicOfAResumedGame, ComesBackAndReplaysAsItWas) {
    simrun::Folder folder;
    const MusicCase& c = GetParam();
    const std::string after = "swipe up\nwait 0.55\nswipe left\nwait 0.55\nswipe down\nwait 0.55\ndump\n";
    const std::string data = folder.sub("killed");
    const std::string record = folder.path() + "/game.record";
    const simrun::Result kept =
        simrun::run(folder.path(), "kept",
                    "data-dir " + folder.sub("kept") + "\n" + c.setup + c.played + "background\nforeground\n" + after);
    const simrun::Result killed =
        simrun::run(folder.path(), "killed", "data-dir " + data + "\n" + c.setup + c.played + "background\nkill\n");
    ASSERT_EQ(killed.status, 0) << killed.err;
    const simrun::Result resumed = simrun::run(folder.path(), "resumed",
                                               "data-dir " + data + "\nseed 31\nsize 540 960\nstart\nwait 3\ndump\nback\n" + after +
                                                   "save-record " + record + "\n");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.err.find("set aside"), std::string::npos) << resumed.err;
    ASSERT_GE(resumed.dumps().size(), 2u);
    EXPECT_NE(resumed.dumps().front().find("\"panelQuitButton\""), std::string::npos) << "back behind its panel";
    EXPECT_EQ(simrun::gameModel(resumed.dumps().back()), simrun::gameModel(kept.dumps().back()));
    // The kept game's record has the music line it needs to play again.
    const std::string keptRecord = folder.path() + "/kept.record";
    simrun::run(folder.path(), "keptrecord",
                "data-dir " + folder.sub("kept2") + "\n" + c.setup + c.played + "save-record " + keptRecord +
                    "\n");
    EXPECT_NE(simrun::readFile(keptRecord).find(c.end), std::string::npos)
        << simrun::readFile(keptRecord).substr(0, 400);
    const simrun::Result replayed = simrun::run(folder.path(), "replayed", "", "--replay " + record);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(simrun::gamePart(replayed.dumps().back()), simrun::gamePart(resumed.dumps().back()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicOfAResumedGame,
    ::testing::Values(
        // Level 91's panel, START, two moves, then RESTART from the pause panel and START again.
        MusicCase{"RestartedFromThePausePanel",
                  "seed 31\nsize 540 960\nsetting oeerf003 int 700\nstart\nwait 3\nlevel 90\nwait 2\ntap 270 246\n"
                  "wait 3\nswipe up\nwait 0.55\nswipe right\nwait 0.55\nback\nwait 1\ntap 418.5 246.45\nwait 1\n"
                  "tap 270 246\nwait 3\n",
                  "swipe down\nwait 0.55\nswipe left\nwait 0.55\n", "\nmusic "},
        // An endless game left to run past the end of its first track.
        MusicCase{"ATrackEndsMidGame", "seed 31\nsize 540 960\nstart\nwait 2\nendless 0\nwait 1\ntap 270 246\nwait 1\n",
                  "swipe up\nwait 0.55\nswipe left\nwait 40\nswipe down\nwait 0.55\n", "\nmusic-ended\n"}),
    [](const ::testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.name); });

// The stretch played back at launch was heard before: none of its sounds is heard again (the
// launch's own music, the first sound, plays as on any launch).
TEST(ResumeAfterKill, ThePlaybackIsSilent) {
    simrun::Folder folder;
    const Runs runs = interrupt(folder, Interruption{"", "001-play-type00-level03-phone-s100.sim", 5, "0.75", {}});
    const std::string shown = runs.resumed.dumps().front();
    const std::string sounds = shown.substr(shown.find("\"sounds\":"), shown.find("\"buttons\":") - shown.find("\"sounds\":"));
    int played = 0;
    const size_t launchMusic = sounds.find("\"file\":");
    ASSERT_NE(launchMusic, std::string::npos);
    for (size_t at = sounds.find("\"file\":", launchMusic + 1); at != std::string::npos;
         at = sounds.find("\"file\":", at + 1)) {
        const size_t volume = sounds.find("\"volume\":", at);
        ASSERT_NE(volume, std::string::npos);
        EXPECT_EQ(std::stod(sounds.substr(volume + 9)), 0.0) << sounds.substr(at, volume - at);
        ++played;
    }
    EXPECT_GT(played, 3) << "the playback started the game's sounds (silently): " << sounds;
}

TEST(ResumeAfterKill, TheScriptedTutorialLevelsAreNotKept) {
    simrun::Folder folder;
    const Cut cut = cutScript(goldenScript("104-tutorial-level0-phone-s11.sim"), 2, "0.5");
    const std::string data = folder.sub("data");
    ASSERT_EQ(simrun::run(folder.path(), "killed", "data-dir " + data + "\n" + cut.before + "background\nkill\n").status, 0);
    EXPECT_FALSE(fs::exists(data + "/" + resume::kResumeFileName));
}

// A game that ends, a quit and a restart leave no saved game behind.
TEST(ResumeFileIsRemoved, WhenTheGameEndsIsQuitOrRestarted) {
    simrun::Folder folder;
    const Cut cut = cutScript(goldenScript("001-play-type00-level03-phone-s100.sim"), 3, "0.6");
    const std::string file = resume::kResumeFileName;
    {
        const std::string data = folder.sub("ends");
        simrun::run(folder.path(), "ends", "data-dir " + data + "\n" + cut.before + "background\nforeground\n" + cut.after);
        EXPECT_FALSE(fs::exists(data + "/" + file)) << "the game was won";
    }
    const std::string data = folder.sub("left");
    simrun::run(folder.path(), "saved", "data-dir " + data + "\n" + cut.before + "background\nkill\n");
    ASSERT_TRUE(fs::exists(data + "/" + file));
    const std::string saved = simrun::readFile(data + "/" + file);
    // Where the pause panel's buttons are, from a resumed launch that is left as it is.
    const simrun::Result shown = simrun::run(folder.path(), "shown", "data-dir " + data + "\nstart\nwait 3\ndump\n");
    ASSERT_TRUE(fs::exists(data + "/" + file)) << "a resumed game that is not left is still kept";
    for (const char* button : {"panelQuitButton", "panelRestartButton"}) {
        const std::string dump = shown.dumps().back();
        const size_t at = dump.find(std::string("\"") + button + "\":[");
        ASSERT_NE(at, std::string::npos) << button;
        double x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(dump.c_str() + dump.find('[', at), "[%lf,%lf,%lf,%lf]", &x, &y, &w, &h), 4);
        simrun::writeFile(data + "/" + file, saved);
        const simrun::Result pressed = simrun::run(
            folder.path(), button,
            "data-dir " + data + "\nstart\nwait 3\ntap " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2) +
                "\nwait 2\ndump\n");
        ASSERT_EQ(pressed.status, 0) << pressed.err;
        EXPECT_FALSE(fs::exists(data + "/" + file)) << button;
        const std::string after = pressed.dumps().back();
        if (std::string(button) == "panelQuitButton") {
            EXPECT_NE(after.find("\"scene\":\"title\""), std::string::npos) << after.substr(0, 100);
        } else {
            EXPECT_EQ(simrun::gameField(after, "goalProgress"), "0") << "a new game of the same level";
            EXPECT_NE(after.find("\"startButton\""), std::string::npos);
        }
    }
}

// The dump without the store notice's banner text (what else is on screen is compared).
std::string withoutNotice(const std::string& dump, const std::string& notice, int& seen) {
    const std::string entry = ",{\"text\":\"" + notice + "\",\"box\":[";
    const size_t at = dump.find(entry);
    if (at == std::string::npos) return dump;
    ++seen;
    return dump.substr(0, at) + dump.substr(dump.find(']', at) + 2);
}

// Every kind of damage: the file is set aside with one log line, the player is told once that
// the game could not be restored, and the launch is otherwise the one the same folder gives
// without any saved game.
struct Damage {
    const char* name;
    std::string (*apply)(const std::string&);
    const char* logged;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedResumeFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedResumeFile, IsSetAsideAndTheGameStartsAsUsual) {
    simrun::Folder folder;
    const std::string data = folder.sub("data");
    const Cut cut = cutScript(goldenScript("001-play-type00-level03-phone-s100.sim"), 3, "0.1");
    // A player who has finished level 3, so a launch without a saved game shows the title.
    simrun::run(folder.path(), "saved",
                "data-dir " + data + "\nsetting oeerf003 int 40\n" + cut.before + "background\nkill\n");
    const std::string file = data + "/" + resume::kResumeFileName;
    ASSERT_TRUE(fs::exists(file));
    const std::string damaged = GetParam().apply(simrun::readFile(file));

    const std::string plain = folder.sub("plain");
    fs::copy(data, plain, fs::copy_options::recursive);
    fs::remove(plain + "/" + resume::kResumeFileName);
    simrun::writeFile(file, damaged);
    const std::string launch = "start\nwait 3\ndump\ntap 540 960\nwait 1\ndump\n";
    const simrun::Result usual = simrun::run(folder.path(), "usual", "data-dir " + plain + "\n" + launch);
    const simrun::Result result = simrun::run(folder.path(), "damaged", "data-dir " + data + "\n" + launch);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.dumps().size(), usual.dumps().size());
    for (size_t i = 0; i < usual.dumps().size(); ++i) {
        int told = 0;
        EXPECT_EQ(simrun::gamePart(
                      withoutNotice(result.dumps()[i], "THE GAME IN PROGRESS COULD NOT BE RESTORED", told)),
                  simrun::gamePart(usual.dumps()[i]))
            << "dump " << i;
        // The banner stays a few seconds: on both screens here, one banner each.
        EXPECT_EQ(told, 1) << "dump " << i;
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(simrun::readFile(file + resume::kSetAsideSuffix), damaged) << "kept aside as it was";
    size_t lines = 0;
    for (size_t at = result.err.find("resume:"); at != std::string::npos; at = result.err.find("resume:", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << result.err;
    EXPECT_NE(result.err.find(GetParam().logged), std::string::npos) << result.err;
}

std::string truncateHalf(const std::string& b) { return b.substr(0, b.size() / 2); }
std::string truncateLastByte(const std::string& b) { return b.substr(0, b.size() - 1); }
std::string flipMiddleByte(const std::string& b) {
    std::string d = b;
    d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x04);
    return d;
}
std::string futureVersion(const std::string& b) {
    return "numbrel-resume 9" + b.substr(std::string("numbrel-resume 1").size());
}
std::string empty(const std::string&) { return ""; }
// Well formed, checksum and all, but its saved game is of a level this build does not have.
std::string otherLevel(const std::string& b) {
    std::string why;
    auto data = resume::decodeResume(b, why);
    if (!data || !data->saved) return b;
    data->saved->board.setup.levelIndex = 9999;
    data->saved->selection.levelIndex = 9999;
    return resume::encodeResume(*data);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedResumeFile,
                         ::testing::Values(Damage{"TruncatedHalf", truncateHalf, "truncated"},
                                           Damage{"TruncatedByOneByte", truncateLastByte, "truncated"},
                                           Damage{"FlippedByte", flipMiddleByte, "checksum"},
                                           Damage{"FutureVersion", futureVersion, "version 9"},
                                           Damage{"Empty", empty, "not a resume file"},
                                           Damage{"OfAnotherBuild", otherLevel, "not one of this build's"}),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.name);
                         });

// The games whose state hides the most (the selector's fuse and random placements, the
// detonator's fuse, the rebound's marked row): played, recorded, and replayed in a fresh
// process to the same final dump. Also a daily game (its date answers are in the record).
class Replay : public ::testing::TestWithParam<const char*> {};

TEST_P(Replay, ReproducesTheFinalDump) {
    simrun::Folder folder;
    const std::string record = folder.path() + "/game.record";
    const simrun::Result played = simrun::run(
        folder.path(), "played", goldenScript(GetParam()) + "save-record " + record + "\n");
    ASSERT_EQ(played.status, 0) << played.err;
    const simrun::Result replayed = simrun::run(folder.path(), "replayed", "", "--replay " + record);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    ASSERT_EQ(replayed.dumps().size(), 1u);
    EXPECT_EQ(simrun::gamePart(replayed.dumps().back()), simrun::gamePart(played.dumps().back()));
}

INSTANTIATE_TEST_SUITE_P(HiddenState, Replay,
                         ::testing::Values("021-play-type04-level25-phone-s104.sim",  // selector
                                           "026-play-type05-level10-phone-s105.sim",  // detonator
                                           "016-play-type03-level06-phone-s103.sim",  // rebound
                                           "304-fuse-level10-gap2.9.sim",            // a fuse run out
                                           "119-daily-play-slot1-s131.sim"));

// A record keeps what was touched, not where: played on other screens (a smaller phone and a
// landscape one) it is the same game, to the model, with the same size of record for the
// moves (no line a frame: the frames between inputs are one line).
class ReplayElsewhere : public ::testing::TestWithParam<const char*> {};

TEST_P(ReplayElsewhere, IsTheSameGameAtAnyScreenSize) {
    simrun::Folder folder;
    const std::string record = folder.path() + "/game.record";
    const simrun::Result played =
        simrun::run(folder.path(), "played", goldenScript(GetParam()) + "save-record " + record + "\n");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string text = simrun::readFile(record);
    ASSERT_EQ(text.find("\nscreen 1080 1920\n"), text.find('\n')) << text.substr(0, 100);
    int touches = 0, ticks = 0;
    for (const std::string& line : simrun::scriptLines(text)) {
        touches += line.rfind("touch-", 0) == 0 ? 1 : 0;
        ticks += line.rfind("tick ", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT(touches, 10);
    EXPECT_LE(ticks, touches + 20) << "one line of frames between inputs, not one a frame";
    for (const char* screen : {"540 960", "1280 720"}) {
        std::string moved = text;
        moved.replace(moved.find("screen 1080 1920"), 16, std::string("screen ") + screen);
        const std::string path = folder.path() + "/moved.record";
        simrun::writeFile(path, moved);
        const simrun::Result replayed = simrun::run(folder.path(), "replayed", "", "--replay " + path);
        ASSERT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_EQ(simrun::gameModel(replayed.dumps().back()), simrun::gameModel(played.dumps().back()))
            << screen;
        EXPECT_EQ(replayed.err.find("no control"), std::string::npos) << replayed.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Games, ReplayElsewhere,
                         ::testing::Values("001-play-type00-level03-phone-s100.sim",  // campaign, won
                                           "021-play-type04-level25-phone-s104.sim",  // selector
                                           "002-pause-type00-level03-phone-s100.sim", // the pause panel
                                           "243-endless0-phone-s32.sim"));

TEST(Replay, ARecordThatDoesNotParseOrPlayStopsSayingWhy) {
    simrun::Folder folder;
    const std::string record = folder.path() + "/bad.record";
    simrun::writeFile(record, "numbrel-record 1\nscreen 1080 1920\nstart sometime\n");
    simrun::Result r = simrun::run(folder.path(), "bad", "", "--replay " + record);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.record: line 3"), std::string::npos) << r.err;

    // Well formed, but of a level this build does not have.
    const std::string good = folder.path() + "/good.record";
    simrun::run(folder.path(), "play", goldenScript("001-play-type00-level03-phone-s100.sim") + "save-record " + good + "\n");
    std::string text = simrun::readFile(good);
    ASSERT_NE(text.find("\nselection 3 "), std::string::npos);
    text.replace(text.find("\nselection 3 "), 13, "\nselection 999 ");
    simrun::writeFile(record, text);
    r = simrun::run(folder.path(), "elsewhere", "", "--replay " + record);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not one of this build's"), std::string::npos) << r.err;
}

} // namespace

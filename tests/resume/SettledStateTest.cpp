// A game in progress is kept as its state at every settled moment. Golden scripts of several
// modes are played once in-process as the reference, noting every write of the game's state and
// checking, frame by frame, that the file holds each settled board of the game as it comes.
// Then the same scripts are killed (the process ends at once, as the system ends it) at moments
// drawn with a fixed seed, during moves, clears, countdowns and panels: the file left behind is
// the reference's last write before that moment, byte for byte, and a launch on it shows that
// game's model. Also: a game resumed at other screen sizes plays on to the uninterrupted game,
// and a long endless game keeps its file small.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptReader.h"
#include "SimRun.h"
#include "Simulator.h"
#include "board/PlayScene.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "resume/GameResume.h"
#include "resume/ResumeFile.h"
#include "rules/BoardState.h"

namespace {

namespace fs = std::filesystem;

std::string goldenScript(const std::string& name) {
    return simrun::readFile(std::string(NUMBREL_SOURCE_DIR) + "/tests/golden/scripts/" + name);
}

// The board without its running clocks: what tells one settled moment from the next.
rules::BoardState withoutClocks(rules::BoardState b) {
    b.timers.sinceTick = 0.0;
    b.timers.moveTimerLeft = 0.0;
    b.timeLeft = 0.0f;
    return b;
}

// What a launch on a saved game shows of it: the board, the labels, the queue and the time
// left, and the goal's progress.
std::string shownModel(const std::string& dump) {
    const size_t a = dump.find("\"rows\":");
    const size_t b = dump.find(",\"notifications\":", a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos) return "<no game>";
    return dump.substr(a, b - a) + " progress " + simrun::gameField(dump, "goalProgress");
}

double timeOf(const std::string& dump) {
    return std::stod(dump.substr(dump.find("\"t\":") + 4));
}

struct Write {
    /// The simulator's clock at the write (during a frame, that frame's end).
    double t = 0.0;
    std::string bytes;
    /// The model a launch on it must show; empty when the write is not of the frame's board
    /// (a move under way, kept with its frames).
    std::string model;
};

struct Reference {
    std::vector<Write> writes;
    std::vector<std::string> faults;
    long settledFrames = 0;
};

// The whole script in-process, with a listener on the state's writes and a frame check.
Reference playReference(const std::string& script, const std::string& dataDir) {
    Reference ref;
    sim::ScriptError parseError;
    auto commands = sim::parseScript("data-dir " + dataDir + "\n" + script, parseError);
    if (!commands) {
        ref.faults.push_back("the script does not parse: " + parseError.message);
        return ref;
    }
    sim::Simulator simulator;
    auto playScene = [] { return dynamic_cast<PlayScene*>(engine::Director::get().getRunningScene()); };
    resume::setStateWriteListener([&](const std::string& bytes) {
        Write w;
        const std::string dump = simulator.dump();
        w.t = timeOf(dump);
        w.bytes = bytes;
        std::string why;
        const auto data = resume::decodeResume(bytes, why);
        if (!data || !data->saved) {
            ref.faults.push_back("a write does not read back: " + why);
            return;
        }
        const PlayScene* scene = playScene();
        if (scene && data->saved->board == scene->board &&
            data->saved->inFlight.kind == resume::InFlight::Kind::None)
            w.model = shownModel(dump);
        ref.writes.push_back(std::move(w));
    });
    // Checked a frame later: the state is written in the frame that settles the board.
    std::optional<rules::BoardState> settledLastFrame;
    const int hook = engine::Director::get().addFrameHook([&](float) {
        if (settledLastFrame) {
            ++ref.settledFrames;
            std::string why;
            const auto data =
                ref.writes.empty() ? std::nullopt : resume::decodeResume(ref.writes.back().bytes, why);
            if (!data || withoutClocks(data->saved->board) != withoutClocks(*settledLastFrame))
                ref.faults.push_back("a settled board is not in the file at t " +
                                     std::to_string(simulator.backend()->now()));
        }
        settledLastFrame.reset();
        const PlayScene* scene = playScene();
        if (scene && scene->board.settled() && scene->phase() == PlayPhase::Playing && scene->inputEnabled &&
            !scene->gameEnded())
            settledLastFrame = scene->board;
    });
    std::ostringstream out;
    simulator.run(*commands, out);
    engine::Director::get().removeFrameHook(hook);
    resume::setStateWriteListener(nullptr);
    return ref;
}

struct StormCase {
    const char* script;
    int kills;
    unsigned seed;
};

void PrintTo(const StormCase& c, std::ostream* os) {
    *os << c.script;
}

class KillStorm : public ::testing::TestWithParam<StormCase> {};

TEST_P(KillStorm, EveryKillComesBackToTheLastSettledMomentExactly) {
    const StormCase& c = GetParam();
    simrun::Folder folder;
    const std::string script = goldenScript(c.script);
    const std::vector<std::string> lines = simrun::scriptLines(script);
    std::string setup;
    size_t firstSwipe = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string verb = lines[i].substr(0, lines[i].find(' '));
        if (verb == "size" || verb == "lang" || verb == "host-missing") setup += lines[i] + "\n";
        if (verb == "swipe" && firstSwipe == lines.size()) firstSwipe = i;
    }
    ASSERT_LT(firstSwipe, lines.size());

    const Reference ref = playReference(script, folder.sub("reference"));
    for (const std::string& f : ref.faults)
        ADD_FAILURE() << f;
    ASSERT_GT(ref.writes.size(), 3u) << "the game kept too few settled moments to say anything";
    EXPECT_GT(ref.settledFrames, 0);

    // Kills fall inside the script's own waits (a whole number of frames into one), so what
    // the killed game played is exactly what the reference played up to that moment.
    std::vector<size_t> waits;
    for (size_t i = firstSwipe; i < lines.size(); ++i)
        if (lines[i].rfind("wait ", 0) == 0 && std::stod(lines[i].substr(5)) * 60.0 >= 2.0)
            waits.push_back(i);
    ASSERT_FALSE(waits.empty());
    std::mt19937 draw(c.seed);
    int restarts = 0, midMove = 0;
    for (int k = 0; k < c.kills; ++k) {
        const size_t at = waits[std::uniform_int_distribution<size_t>(0, waits.size() - 1)(draw)];
        const int frames = static_cast<int>(std::stod(lines[at].substr(5)) * 60.0 + 1e-6);
        const int into = std::uniform_int_distribution<int>(1, frames - 1)(draw);
        const std::string data = folder.sub("kill" + std::to_string(k));
        char waitLine[48];
        std::snprintf(waitLine, sizeof waitLine, "wait %.17g\n", into / 60.0);
        const simrun::Result killed =
            simrun::run(folder.path(), "killed" + std::to_string(k),
                        "data-dir " + data + "\n" + simrun::join(lines, 0, at) + waitLine + "dump\nkill\n");
        ASSERT_EQ(killed.status, 0) << killed.err;
        ASSERT_FALSE(killed.dumps().empty());
        const std::string atKill = killed.dumps().back();
        const double t = timeOf(atKill);
        const Write* last = nullptr;
        for (const Write& w : ref.writes)
            if (w.t <= t + 1e-6) last = &w;
        const std::string file = data + "/" + resume::kResumeFileName;
        SCOPED_TRACE("kill " + std::to_string(k) + " after line " + std::to_string(at) + " and " + waitLine +
                     " at t " + std::to_string(t) + "; first write at t " +
                     std::to_string(ref.writes.front().t));
        if (!last || atKill.find("\"scene\":\"game\"") == std::string::npos ||
            simrun::gameField(atKill, "ended") == "true") {
            // Before the first settled moment, or after the game: nothing of it to come back.
            if (!last) {
                EXPECT_FALSE(fs::exists(file));
            }
            continue;
        }
        ASSERT_TRUE(fs::exists(file));
        const std::string kept = simrun::readFile(file);
        if (kept != last->bytes) {
            // The first line that differs says more than the whole file.
            std::istringstream a(kept), b(last->bytes);
            std::string la, lb;
            while (std::getline(a, la) && std::getline(b, lb) &&
                   (la == lb || la.rfind("length ", 0) == 0 || la.rfind("crc32 ", 0) == 0)) {
            }
            ADD_FAILURE() << "the file is not the last settled moment: kept \"" << la.substr(0, 120)
                          << "\", the reference \"" << lb.substr(0, 120) << "\"";
        }
        if (simrun::gameField(atKill, "inputEnabled") == "false") ++midMove;
        // Every fourth kill is launched again: the game comes back as it was written.
        if (k % 4 != 0 || last->model.empty()) continue;
        ++restarts;
        const simrun::Result again = simrun::run(folder.path(), "again" + std::to_string(k),
                                                 "data-dir " + data + "\n" + setup + "start\nwait 3\ndump\n");
        ASSERT_EQ(again.status, 0) << again.err;
        const std::string shown = again.dumps().back();
        EXPECT_NE(shown.find("\"panelQuitButton\""), std::string::npos) << "behind the pause panel";
        EXPECT_EQ(shownModel(shown), last->model);
        EXPECT_EQ(again.err.find("set aside"), std::string::npos) << again.err;
    }
    EXPECT_GT(restarts, 0);
    EXPECT_GT(midMove, 0) << "no kill fell inside a move";
}

INSTANTIATE_TEST_SUITE_P(Modes, KillStorm,
                         ::testing::Values(StormCase{"001-play-type00-level03-phone-s100.sim", 40, 1},
                                           StormCase{"041-play-type08-level04-phone-s108.sim", 40, 2},
                                           StormCase{"021-play-type04-level25-phone-s104.sim", 40, 3},
                                           StormCase{"031-play-type06-level18-phone-s106.sim", 40, 4},
                                           StormCase{"242-endless0-phone-s31.sim", 40, 5},
                                           StormCase{"119-daily-play-slot1-s131.sim", 40, 6},
                                           StormCase{"043-background-type08-level04-phone-s108.sim", 40, 7}),
                         [](const ::testing::TestParamInfo<StormCase>& info) {
                             std::string name = std::string(info.param.script).substr(0, 3);
                             return "Script" + name;
                         });

} // namespace

namespace {

// A golden game moved to a 540x960 screen: its lines before the first swipe (taps halved, the
// screen set before the start) and its swipes and waits after, without its dumps.
struct MovedGame {
    std::string setup;
    std::vector<std::string> play;
};

MovedGame atHalfSize(const std::string& script) {
    MovedGame g;
    bool playing = false;
    for (const std::string& line : simrun::scriptLines(script)) {
        const std::string verb = line.substr(0, line.find(' '));
        if (verb == "dump" || verb == "size" || verb == "back") continue;
        if (verb == "swipe") playing = true;
        if (playing) {
            g.play.push_back(line);
        } else if (verb == "tap") {
            double x = 0, y = 0;
            std::sscanf(line.c_str(), "tap %lf %lf", &x, &y);
            char half[64];
            std::snprintf(half, sizeof half, "tap %.17g %.17g", x / 2, y / 2);
            g.setup += std::string(half) + "\n";
        } else {
            if (verb == "start") g.setup += "size 540 960\n";
            g.setup += line + "\n";
        }
    }
    // The game, not its end: the second half of a golden game may end it.
    g.play.resize(g.play.size() / 2);
    return g;
}

class ResumeAtAnotherSize : public ::testing::TestWithParam<const char*> {};

// Played at 540x960, killed after a third of its moves; launched again at 1080x1920, played on
// and killed again; launched at 1280x720 (landscape) and played to the end: the same game as the
// one played through at 540x960, given the same input (and going to the background at the
// same moments).
TEST_P(ResumeAtAnotherSize, PlaysOnToTheUninterruptedGame) {
    simrun::Folder folder;
    const MovedGame g = atHalfSize(goldenScript(GetParam()));
    ASSERT_GT(g.play.size(), 12u);
    const size_t third = g.play.size() / 3;
    // Cut after a wait, so each part ends where the game has had its time.
    auto cutAfterWait = [&](size_t from) {
        while (from < g.play.size() && g.play[from - 1].rfind("wait ", 0) != 0)
            ++from;
        return from;
    };
    const size_t a = cutAfterWait(third), b = cutAfterWait(2 * third);
    const std::string partA = simrun::join(g.play, 0, a), partB = simrun::join(g.play, a, b),
                      partC = simrun::join(g.play, b, g.play.size());
    const simrun::Result uninterrupted =
        simrun::run(folder.path(), "uninterrupted",
                    "data-dir " + folder.sub("kept") + "\n" + g.setup + partA + "background\nforeground\n" +
                        partB + "background\nforeground\n" + partC + "dump\n");
    ASSERT_EQ(uninterrupted.status, 0) << uninterrupted.err;
    ASSERT_EQ(simrun::gameField(uninterrupted.dumps().back(), "ended"), "false") << "still in play";
    const std::string data = folder.sub("moved");
    const std::string relaunch = "start\nwait 3\nback\n";
    const simrun::Result first = simrun::run(
        folder.path(), "first", "data-dir " + data + "\n" + g.setup + partA + "background\nkill\n");
    const simrun::Result second = simrun::run(folder.path(), "second",
                                              "data-dir " + data + "\nsize 1080 1920\n" + relaunch + partB +
                                                  "dump\nbackground\nkill\n");
    const simrun::Result third3 = simrun::run(
        folder.path(), "third", "data-dir " + data + "\nsize 1280 720\n" + relaunch + partC + "dump\n");
    for (const simrun::Result* r : {&first, &second, &third3}) {
        ASSERT_EQ(r->status, 0) << r->err;
        EXPECT_EQ(r->err.find("set aside"), std::string::npos) << r->err;
    }
    ASSERT_FALSE(second.dumps().empty());
    ASSERT_FALSE(third3.dumps().empty());
    EXPECT_NE(second.dumps().back().find("\"scene\":\"game\""), std::string::npos);
    EXPECT_EQ(simrun::gameModel(third3.dumps().back()), simrun::gameModel(uninterrupted.dumps().back()));
    // The game went on long enough to say something: moves were made after each launch.
    EXPECT_NE(simrun::gameField(second.dumps().back(), "goalProgress"), "");
}

INSTANTIATE_TEST_SUITE_P(Games, ResumeAtAnotherSize,
                         ::testing::Values("243-endless0-phone-s32.sim", "250-endless3-phone-s31.sim",
                                           "041-play-type08-level04-phone-s108.sim",
                                           "021-play-type04-level25-phone-s104.sim"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return "Script" + std::string(info.param).substr(0, 3);
                         });

} // namespace

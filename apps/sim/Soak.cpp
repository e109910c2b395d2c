/*
 * Plays seeded random games on a headless launch and stops at the first state that breaks a rule.
 * The main loop opens sessions, looks at the running scene and passes it to the play or menu step,
 * which draws one action from the random stream. Actions move virtual time on through frame(),
 * which ticks the backend, lets noteScene count games, then asks InvariantChecker about the state.
 * A broken rule, or a logged warning or error, is thrown as Broken and reported with the recent
 * actions and log. A tick can replace the scene, so scene pointers must not be read across frames.
 */
#include "Soak.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Json.h"
#include "SceneProbe.h"
#include "Simulator.h"
#include "app/GameApp.h"
#include "app/InspectableScene.h"
#include "board/InstructionPanel.h"
#include "board/NotificationQueue.h"
#include "board/PlayScene.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "host/CrossPlat.h"
#include "hosts/desktop/DesktopHost.h"
#include "menus/TitleScene.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"
#include "rules/Chooser.h"
#include "tile/GameTile.h"

namespace sim {

// --- Invariants ----------------------------------------------------------------------------------

namespace {

// Indexed by direction, 0 up to 3 left, the same numbering that swipe() and the row, label and
// lock accessors take.
const char* const kDirectionNames[4] = {"up", "right", "down", "left"};

// Walks up the parents, because a node with its own flag set is still hidden when an ancestor is.
// Opacity and position do not count. A null node gives true, so callers test for null first.
bool shownOnScreen(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// snprintf cuts the text at 159 characters, so a long place name shortens the message and cannot
// overrun the buffer.
std::string describeTile(const char* where, int slot, const GameTile& tile) {
    char text[160];
    std::snprintf(text, sizeof text, "%s slot %d: number %d (star %d, mimic %d, stuck %d)", where, slot,
                  static_cast<int>(tile.tileNumber), tile.isStar ? 1 : 0, tile.isMimic ? 1 : 0,
                  tile.isStuck ? 1 : 0);
    return text;
}

// Returns an empty string for a sound tile, otherwise the message to report. Numbers run from -9
// to 9, so -9 passes and 10 is reported. Star, mimic and stuck tiles must carry 0, which also
// means they add nothing when checkPlay sums a row.
std::string checkTile(const char* where, int slot, const GameTile* tile) {
    if (!tile) return std::string(where) + " slot " + std::to_string(slot) + ": no tile";
    if (tile->tileNumber < -9 || tile->tileNumber > 9)
        return "tile number out of range: " + describeTile(where, slot, *tile);
    if ((tile->isStar || tile->isMimic || tile->isStuck) && tile->tileNumber != 0)
        return "special tile with a number: " + describeTile(where, slot, *tile);
    return {};
}

} // namespace

// A sum of 7 gives "7/11" and -3 gives "-3/11". checkPlay compares whole strings, so this must
// match the board's label character for character.
std::string InvariantChecker::rowLabelText(int sum) {
    return std::to_string(sum) + "/11";
}

// Must run for each new Simulator: a new scene may get the address of an old one, and the pointer
// comparison in check() would then miss the change. The times set to -1 mean "none yet", so the
// first check has no elapsed time and the first notification has no spacing test.
void InvariantChecker::reset() {
    scene_ = nullptr;
    lastProgress_ = 0;
    notificationsSeen_ = 0;
    lastNotificationAt_ = -1.0;
    heldFor_ = 0.0;
    lastCheck_ = -1.0;
}

// Returns an empty string when every rule holds, otherwise the first one found broken. Expected
// once per frame with a clock that moves forward, since the hang timers add up the time between
// calls.
std::string InvariantChecker::check(double now, bool foreground) {
    const double dt = lastCheck_ >= 0.0 ? now - lastCheck_ : 0.0;
    lastCheck_ = now;
    if (engine::missingAssetCount() != 0)
        return "missing assets: " + std::to_string(engine::missingAssetCount()) + " lookups missed";

    engine::Scene* running = engine::Director::get().getRunningScene();
    if (!running) return "no scene is running";
    // Progress, the notification count and the hang timer belong to one scene. Without this, a
    // restart that goes from progress 12 to a new game at 0 would be reported as progress going
    // down.
    if (running != scene_) {
        scene_ = running;
        lastProgress_ = 0;
        notificationsSeen_ = 0;
        lastNotificationAt_ = -1.0;
        heldFor_ = 0.0;
    }
    if (auto* play = dynamic_cast<PlayScene*>(running)) return checkPlay(*play, now, dt, foreground);
    if (const auto* title = dynamic_cast<const TitleScene*>(running))
        return checkTitle(*title, dt, foreground);
    // Scenes of other kinds, such as the splash, have to pass just the asset check and the test
    // that some scene is running.
    return {};
}

// Only reads the scene (its row accessors are not const).
std::string InvariantChecker::checkPlay(PlayScene& s, double now, double dt, bool foreground) {
    // Has to come before the label and board comparisons below: they read through every row
    // pointer without a null test and rely on this loop having returned for an empty slot.
    for (int d = 0; d < 4; ++d) {
        const PlayScene::Row& row = s.probe().view.rowForDirection(d);
        if (static_cast<int>(row.size()) != s.probe().view.rowCapacity)
            return std::string("row ") + kDirectionNames[d] + " has " + std::to_string(row.size()) + " slots";
        for (size_t i = 0; i < row.size(); ++i) {
            std::string broken = checkTile(kDirectionNames[d], static_cast<int>(i), row[i]);
            if (!broken.empty()) return broken;
        }
    }
    const GameTile* queue[3] = {s.probe().view.centreTile, s.probe().view.nextTile, s.probe().view.thirdTile};
    for (int i = 0; i < 3; ++i) {
        std::string broken = checkTile("queue", i, queue[i]);
        if (!broken.empty()) return broken;
    }

    // Progress only grows within a game.
    if (s.board.score.goalProgress < lastProgress_)
        return "goal progress went down from " + std::to_string(lastProgress_) + " to " +
               std::to_string(s.board.score.goalProgress);
    // A lower value has already returned above, so this holds the highest progress seen in the
    // scene.
    lastProgress_ = s.board.score.goalProgress;

    // Between moves (input back, no rule step pending on the scene) every label shows its sum.
    const bool betweenMoves = s.inputEnabled && !s.gameEnded() && s.getNumberOfRunningActions() == 0;
    // Mid-move the labels may lag behind the tiles, so the comparison waits. Tiles 4, 7 and -2 sum
    // to 9, and the label must then read "9/11". A direction without a label is skipped.
    if (betweenMoves) {
        for (int d = 0; d < 4; ++d) {
            const engine::Label* label = s.probe().view.labelForDirection(d);
            int sum = 0;
            for (const GameTile* tile : s.probe().view.rowForDirection(d))
                sum += tile->tileNumber;
            const std::string wanted = rowLabelText(sum);
            if (label && label->getString() != wanted)
                return std::string("row ") + kDirectionNames[d] + " label shows \"" + label->getString() +
                       "\" but its tiles sum to \"" + wanted + "\"";
        }
    }

    // Once a move has been played out, every tile shows its slot on the rules' board.
    if (betweenMoves) {
        // Slot i on screen is paired with slot i of the rules' row, so order counts. Two swapped
        // tiles keep the sum and pass the label test above, but are reported here.
        for (int d = 0; d < 4; ++d) {
            const PlayScene::Row& row = s.probe().view.rowForDirection(d);
            for (size_t i = 0; i < row.size(); ++i) {
                const GameTile* tile = row[i];
                const rules::Tile& slot = s.board.row(d)[i];
                if (tile->tileNumber != slot.number || tile->isStuck != slot.stuck ||
                    tile->isMimic != slot.mimic || tile->isStar != slot.star)
                    return std::string("row ") + kDirectionNames[d] + " slot " + std::to_string(i) +
                           " shows another tile than the board holds";
            }
        }
    }

    // While the board shows (no panel over it, the game not over) locks and labels agree.
    const bool boardShown =
        !s.gameEnded() && !(s.probe().panel.pausePanel && s.probe().panel.pausePanel->isVisible());
    // Icon and label are opposites: a locked row shows its icon and hides its label, an open row
    // the reverse. That is why the icon is faulted when its visibility differs from locked, and
    // the label when it equals locked.
    if (boardShown) {
        for (int d = 0; d < 4; ++d) {
            const bool locked = s.isDirectionLocked(d);
            const engine::Sprite* icon = s.probe().view.lockIconForDirection(d);
            const engine::Label* label = s.probe().view.labelForDirection(d);
            if (icon && icon->isVisible() != locked)
                return std::string("row ") + kDirectionNames[d] +
                       (locked ? " is locked without its lock icon" : " shows a lock icon but is open");
            if (label && label->isVisible() == locked)
                return std::string("row ") + kDirectionNames[d] +
                       (locked ? " is locked but shows its label" : " is open but hides its label");
        }
    }

    // One notification label; a new text starts only after the last one has crossed the screen.
    if (s.probe().notifications.shown.size() > notificationsSeen_) {
        // The list of shown texts grows by one per notification. With 3 seen before and 5 now, two
        // started within one frame and would lie over each other.
        if (s.probe().notifications.shown.size() > notificationsSeen_ + 1)
            return std::to_string(s.probe().notifications.shown.size() - notificationsSeen_) +
                   " notifications started in one frame";
        // Starts are noticed once per frame, so the measured gap can be slightly off. The
        // allowance of 0.05 s is three frames at 60 per second.
        if (lastNotificationAt_ >= 0.0 && now - lastNotificationAt_ < notificationSeconds - 0.05)
            return "notification \"" + s.probe().notifications.shown.back() + "\" started " +
                   std::to_string(now - lastNotificationAt_) + " s after the previous one, over it";
        notificationsSeen_ = s.probe().notifications.shown.size();
        lastNotificationAt_ = now;
    }

    // The game never blocks: input held back this long means a move (or the results) never ended.
    if (foreground && !s.inputEnabled) {
        // Time counts only in the foreground. In the background with input held, the timer neither
        // grows nor clears, so a hang that began before the visit goes on counting afterwards.
        heldFor_ += dt;
        if (heldFor_ > hangSeconds)
            return std::string("input held back for ") + std::to_string(static_cast<int>(heldFor_)) + " s" +
                   (s.gameEnded() ? " after the game ended: the results cannot be left" : " during play");
    } else if (s.inputEnabled) {
        heldFor_ = 0.0;
    }
    return {};
}

// The title scene's version of the hang timer in checkPlay, sharing heldFor_ with it. Waiting for
// a date clears the timer, because refusing taps under the hourglass is expected however long the
// answer takes.
std::string InvariantChecker::checkTitle(const TitleScene& s, double dt, bool foreground) {
    // Taps refused for good, with no date request waiting, is a menu that hangs.
    const bool waitingForDate = s.app && s.app->hourglassOverlay;
    if (foreground && !s.probe().touchEnabled && !waitingForDate) {
        heldFor_ += dt;
        if (heldFor_ > hangSeconds)
            return "the menus refuse taps for " + std::to_string(static_cast<int>(heldFor_)) + " s";
    } else if (s.probe().touchEnabled || waitingForDate) {
        heldFor_ = 0.0;
    }
    return {};
}

// --- The run -------------------------------------------------------------------------------------

namespace {

// The fixed step of virtual time. The run does not wait on a real clock, and the report's
// virtualSeconds comes from the frame count: 7200 frames are 120 s.
constexpr double kFrame = 1.0 / 60.0;

// A broken invariant unwinds the whole run to runSoak.
struct Broken {
    std::string what;
};

// Tallies for the final report. Only games steers the run: it goes up when a play scene appears,
// not when a game is finished, and the main loop stops on it.
struct Stats {
    int games = 0;
    int campaign = 0, daily = 0, endless = 0;
    int wins = 0, losses = 0, unfinished = 0;
    int sessions = 0, freshInstalls = 0;
    uint64_t frames = 0;
    // These overlap. A greedy swipe also counts in swipes, and a control tap also counts in taps,
    // so adding the fields up would count some actions twice.
    int swipes = 0, greedySwipes = 0, taps = 0, controlTaps = 0, backKeys = 0, waits = 0, pauses = 0;
    int backgrounds = 0, dateAnswers = 0, badDates = 0, dateFailures = 0;
    int restarts = 0, nexts = 0, quits = 0, replacedMidGame = 0, quitConfirmed = 0;
    std::map<int, int> goalTypes;    // campaign and daily games by goal type
    std::map<int, int> endlessModes; // endless games by goal type
};

struct Screen {
    float width, height;
};
// Phone, tall phone, large phone, tablet and a small window.
constexpr Screen kScreens[] = {{1080, 1920}, {1125, 2436}, {1242, 2208}, {1536, 2048}, {540, 960}};

// Holds one whole run across its sessions. Every choice is drawn from random_, so the order of
// chance() and percent() calls is part of what a seed means: adding one draw shifts all the
// choices after it and changes the run for the same seed.
class SoakRun {
public:
    // The seed is mixed with a constant, so the driver's random stream does not start from the
    // plain option value. The err stream is kept by reference and must outlive the run.
    SoakRun(const SoakOptions& options, std::ostream& err)
        : options_(options), err_(err), random_(options.seed ^ 0x5eed5eedu) {}
    // The order matters. The session ends while its data folder still exists and its last log
    // lines can still reach this object. The sink is then put back because the one in place
    // captures this. Folder removal takes an error code so that a failure cannot throw out of the
    // destructor.
    ~SoakRun() {
        endSession();
        engine::setLogSink(previousSink_);
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }

    int run(std::ostream& out);

private:
    // Sessions: one launch of the app, on a fresh or a used data folder.
    void startSession();
    void endSession();
    bool sessionOver() const;

    // Frames: every tick is followed by the invariant check.
    void frame();
    void frames(int count);

    // Input.
    void tapAt(engine::Vec2 p);
    void drag(engine::Vec2 from, engine::Vec2 to, int steps);
    void swipe(int direction);
    void pressBack();
    bool tapControl(const std::string& name);
    bool tapRandomControl();
    void tapAnywhere();
    void visitBackground();
    void hostDateAnswer();

    // What to do next.
    void playStep(PlayScene& scene);
    void leaveGame();
    void resultsStep(const PlayScene& ended);
    void menuStep(TitleScene& scene);
    void startGameDirectly();
    int nextCampaignLevel();
    void noteScene();

    /// Keeps the last few actions for the report of a broken run.
    void note(const std::string& action);
    // Callers count on both ends being reachable: they pass the size minus 1 for an index.
    int chance(int lo, int hi) { return random_.uniformInt(lo, hi); }
    // Draws 1 to 100, so percent(30) is true for 1 to 30. Each call uses up one draw, whatever the
    // result.
    bool percent(int p) { return random_.uniformInt(1, 100) <= p; }
    std::vector<std::pair<std::string, engine::Rect>> visibleControls() const;

    SoakOptions options_;
    std::ostream& err_;
    engine::Random random_;
    std::unique_ptr<Simulator> sim_;
    InvariantChecker checker_;
    Stats stats_;
    std::string root_;
    std::string dataDir_;
    int sessionGamesLeft_ = 0;
    bool foreground_ = true;
    bool quitRequested_ = false;
    const engine::Scene* lastScene_ = nullptr;
    // Set while the play scene is the running one. noteScene clears it once another scene runs,
    // without reading through it, because the object may be gone by then.
    PlayScene* currentGame_ = nullptr;
    /// The play scene seen last frame (compared, never read, once replaced) and how it stood.
    bool currentGameEnded_ = false;
    // playStep comes back each round while the results are up. This flag makes the win or loss
    // count once.
    bool currentGameCounted_ = false;
    double gameStartedAt_ = 0.0;
    // Virtual seconds the current game may last before playStep turns to leaveGame.
    double gameBudget_ = 0.0;
    // Starts at -1 because nextCampaignLevel steps forward first, which makes 0 the first type
    // tried.
    int nextGoalType_ = -1;
    // The host's idea of today, carried on through all sessions. Starting on 27 February of a leap
    // year, three steps forward are enough to cross the 29th into March.
    int dateYear_ = 2024, dateMonth_ = 2, dateDay_ = 27;
    int warnings_ = 0;
    std::string problemLine_; // the first Warning or Error line
    // Errors logged before the run are not its fault, so frame() compares against this count and
    // not against zero.
    int errorsAtStart_ = 0;
    std::deque<std::string> recentLog_;
    std::deque<std::string> recentActions_;
    engine::LogSink previousSink_;
};

// Returns 0 with the tallies as one JSON line on out, or 1 with a message on err when a rule
// breaks or the scratch folder cannot be made.
int SoakRun::run(std::ostream& out) {
    std::string pattern = (std::filesystem::temp_directory_path() / "numbrel-soak-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs a writable,
    // null-terminated copy of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        err_ << "numbrel-sim: soak: cannot make a scratch folder\n";
        return 1;
    }
    root_ = buffer.data();

    // The log: Error lines and Warning lines break the run; the rest is kept for the report.
    errorsAtStart_ = engine::errorLineCount();
    // The sink only records. frame() looks at the records after the tick and throws from there, so
    // the exception does not unwind through engine code that was in the middle of logging.
    previousSink_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Debug) return; // haptics and the like
        if (level >= engine::LogLevel::Warning && problemLine_.empty()) problemLine_ = line;
        if (level == engine::LogLevel::Warning) ++warnings_;
        recentLog_.push_back(line);
        if (recentLog_.size() > 12) recentLog_.pop_front();
    });

    try {
        // A game counts as soon as its scene is seen, so the loop ends once the step that reached
        // the last one returns, and that game may well be tallied as unfinished. With 0 games
        // wanted, no session starts and the report is all zeros.
        while (stats_.games < options_.games) {
            if (!sim_ || sessionOver()) {
                // The old Simulator has to be gone before the next is built, since the Director is
                // shared by all of them. The first time round there is nothing to end.
                endSession();
                startSession();
            }
            engine::Scene* running = engine::Director::get().getRunningScene();
            if (auto* play = dynamic_cast<PlayScene*>(running)) {
                playStep(*play);
            } else if (auto* title = dynamic_cast<TitleScene*>(running)) {
                menuStep(*title);
            } else {
                frame(); // the splash scene hands over by itself
            }
        }
        endSession();
    } catch (const Broken& broken) {
        err_ << "numbrel-sim: soak: invariant broken: " << broken.what << " (seed " << options_.seed
             << ", game " << stats_.games << ", frame " << stats_.frames << ")\n";
        for (const std::string& line : recentActions_)
            err_ << "  did: " << line << "\n";
        for (const std::string& line : recentLog_)
            err_ << "  log: " << line << "\n";
        // The throw skipped endSession, so the Simulator still stands as it was when the rule
        // broke and can be dumped. The destructor ends it later.
        if (sim_) err_ << sim_->dump() << "\n";
        return 1;
    }

    Json json;
    json.beginObject().key("soak").beginObject();
    json.key("seed").value(static_cast<int64_t>(options_.seed)).key("games").value(stats_.games);
    json.key("campaign")
        .value(stats_.campaign)
        .key("daily")
        .value(stats_.daily)
        .key("endless")
        .value(stats_.endless);
    json.key("wins")
        .value(stats_.wins)
        .key("losses")
        .value(stats_.losses)
        .key("unfinished")
        .value(stats_.unfinished);
    json.key("sessions").value(stats_.sessions).key("freshInstalls").value(stats_.freshInstalls);
    json.key("frames").value(static_cast<int64_t>(stats_.frames));
    json.key("virtualSeconds").value(static_cast<double>(stats_.frames) * kFrame);
    json.key("swipes").value(stats_.swipes).key("greedySwipes").value(stats_.greedySwipes);
    json.key("taps").value(stats_.taps).key("controlTaps").value(stats_.controlTaps);
    json.key("backKeys")
        .value(stats_.backKeys)
        .key("waits")
        .value(stats_.waits)
        .key("pauses")
        .value(stats_.pauses);
    json.key("backgrounds").value(stats_.backgrounds).key("dateAnswers").value(stats_.dateAnswers);
    json.key("badDates").value(stats_.badDates).key("dateFailures").value(stats_.dateFailures);
    json.key("restarts")
        .value(stats_.restarts)
        .key("nexts")
        .value(stats_.nexts)
        .key("quits")
        .value(stats_.quits);
    json.key("replacedMidGame")
        .value(stats_.replacedMidGame)
        .key("quitConfirmed")
        .value(stats_.quitConfirmed);
    json.key("goalTypes").beginObject();
    // Only types that were played appear. The numbers become strings because JSON keys must be
    // strings.
    for (const auto& [type, count] : stats_.goalTypes)
        json.key(std::to_string(type)).value(count);
    json.endObject();
    json.key("endlessModes").beginObject();
    for (const auto& [type, count] : stats_.endlessModes)
        json.key(std::to_string(type)).value(count);
    json.endObject();
    json.endObject().endObject();
    out << json.str() << "\n";
    return 0;
}

// Writes the set-up as script commands and runs them through a new Simulator, so a session
// launches as a scripted run does. Throws Broken when the launch fails or leaves a rule broken.
void SoakRun::startSession() {
    ++stats_.sessions;
    // A fresh install now and then (the splash hands over to level 1), otherwise the progress
    // of the sessions before.
    const bool fresh = dataDir_.empty() || percent(25);
    std::vector<Command> setup;
    // The first session is fresh because no folder is set yet; later ones are fresh 25 times in
    // 100. Otherwise dataDir_ still names the last session's folder, and its saved progress is
    // picked up.
    if (fresh) {
        ++stats_.freshInstalls;
        // The session number keeps the names apart: session 4 gets "data-4". Used folders stay
        // until the destructor removes the root.
        dataDir_ = root_ + "/data-" + std::to_string(stats_.sessions);
        if (percent(50)) {
            Command level;
            level.kind = CommandKind::Setting;
            // The words are key, type and value. The value is a multiple of 7 from 0 to 693: a
            // draw of 12 writes "84".
            level.words = {"oeerf003", "int", std::to_string(7 * chance(0, 99))};
            setup.push_back(level);
        }
    }
    Command dir;
    dir.kind = CommandKind::DataDir;
    dir.words = {dataDir_};
    setup.push_back(dir);
    const Screen& screen = kScreens[chance(0, static_cast<int>(std::size(kScreens)) - 1)];
    Command size;
    size.kind = CommandKind::Size;
    size.numbers = {screen.width, screen.height};
    setup.push_back(size);
    Command seed;
    seed.kind = CommandKind::Seed;
    // Gives each session its own game seed, repeatable from the option seed. Seed 1 yields 7920
    // for session 1 and 7921 for session 2, while seed 2 starts at 15839, so neighbouring seeds do
    // not share their first sessions. The mask keeps 31 bits, which a double holds exactly.
    seed.numbers = {
        static_cast<double>((options_.seed * 7919u + static_cast<uint32_t>(stats_.sessions)) & 0x7fffffffu)};
    setup.push_back(seed);
    // Start has to be the last command, because set-up after it is refused and run() would return
    // 2.
    Command start;
    start.kind = CommandKind::Start;
    setup.push_back(start);

    sim_ = std::make_unique<Simulator>();
    // The checker and the scene pointers still refer to the session before. They are cleared ahead
    // of the launch so that nothing is compared with scenes that no longer exist.
    checker_.reset();
    foreground_ = true;
    quitRequested_ = false;
    lastScene_ = nullptr;
    currentGame_ = nullptr;
    std::ostringstream ignored;
    if (sim_->run(setup, ignored) != 0) throw Broken{"the game did not launch"};
    // The launch itself must be clean too.
    if (std::string broken = checker_.check(sim_->backend()->now(), true); !broken.empty())
        throw Broken{"at launch: " + broken};
    // A game that the launch itself opened is not counted yet; the first frame() does that and
    // takes it off this allowance.
    sessionGamesLeft_ = chance(8, 30);
}

// Does nothing without a session, so the main loop and the destructor can both call it. Whether
// the game was over is read from the saved flag and not from the scene.
void SoakRun::endSession() {
    if (!sim_) return;
    if (currentGame_ && !currentGameEnded_) ++stats_.unfinished;
    currentGame_ = nullptr;
    sim_.reset();
}

bool SoakRun::sessionOver() const {
    return quitRequested_ || sessionGamesLeft_ <= 0 || engine::Director::get().isEndRequested();
}

// Entries look like "12.350 swipe up", with the virtual time first so a broken run can be followed
// step by step. The last 60 are kept.
void SoakRun::note(const std::string& action) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f ", sim_ ? sim_->backend()->now() : 0.0);
    recentActions_.push_back(at + action);
    if (recentActions_.size() > 60) recentActions_.pop_front();
}

// --- Frames --------------------------------------------------------------------------------------

void SoakRun::frame() {
    engine::HeadlessBackend* backend = sim_->backend();
    // Scenes can change inside this call. noteScene runs before the check so that, if the check
    // fails, the report already has the new scene and the right game number.
    backend->tick(kFrame);
    ++stats_.frames;
    noteScene();
    std::string broken = checker_.check(backend->now(), foreground_);
    // The first rule found broken wins, and a log problem is reported only if the state itself
    // holds. problemLine_ keeps the earliest line, as later ones are often just consequences.
    if (broken.empty() && engine::errorLineCount() != errorsAtStart_)
        broken = "an Error line was logged: " + problemLine_;
    if (broken.empty() && warnings_ != 0) broken = "a Warning line was logged: " + problemLine_;
    if (!broken.empty()) throw Broken{broken};
}

void SoakRun::frames(int count) {
    for (int i = 0; i < count; ++i)
        frame();
}

// Counts each new play scene as a game, and how each one ended.
void SoakRun::noteScene() {
    engine::Scene* running = engine::Director::get().getRunningScene();
    if (running == lastScene_) {
        // Refreshed every frame because it cannot be asked for later: once the scene is replaced,
        // this copy is what tells a finished game from one left midway.
        if (currentGame_) currentGameEnded_ = currentGame_->gameEnded();
        return;
    }
    lastScene_ = running;
    note("scene " + runningSceneName());
    // The game before is gone with its scene; what it was is in currentGameEnded_.
    if (currentGame_) {
        if (!currentGameEnded_) ++stats_.unfinished;
        currentGame_ = nullptr;
    }
    auto* play = dynamic_cast<PlayScene*>(running);
    if (!play) return;
    currentGame_ = play;
    currentGameEnded_ = play->gameEnded();
    currentGameCounted_ = false;
    ++stats_.games;
    --sessionGamesLeft_;
    // Endless is tested first, so an endless game goes into its own map and the goalTypes map
    // holds just campaign and daily games.
    if (play->probe().isEndlessMode) {
        ++stats_.endless;
        ++stats_.endlessModes[play->probe().goalType];
    } else {
        if (play->probe().isDailyMode) {
            ++stats_.daily;
        } else {
            ++stats_.campaign;
        }
        ++stats_.goalTypes[play->probe().goalType];
    }
    note("game " + std::to_string(stats_.games) + ": goal type " + std::to_string(play->probe().goalType) +
         ", level index " + std::to_string(play->probe().levelIndex) +
         (play->probe().isDailyMode ? ", daily" : ""));
    // The budget runs from here. In 30 of 100 games it is 600 s, otherwise 10 to 90 s.
    gameStartedAt_ = sim_->backend()->now();
    // Most games are left early; some are played out.
    gameBudget_ = percent(30) ? 600.0 : static_cast<double>(chance(10, 90));
}

// --- Input ---------------------------------------------------------------------------------------

void SoakRun::tapAt(engine::Vec2 p) {
    ++stats_.taps;
    note("tap " + std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y)));
    engine::HeadlessBackend* backend = sim_->backend();
    backend->touchBegan(p);
    // With 0 frames drawn, the touch begins and ends between two ticks, which tries the shortest
    // possible tap. The frame after the release lets the game react, and may already have replaced
    // the scene.
    frames(chance(0, 3));
    backend->touchEnded(p);
    frame();
}

void SoakRun::drag(engine::Vec2 from, engine::Vec2 to, int steps) {
    note("drag " + std::to_string(static_cast<int>(from.x)) + " " + std::to_string(static_cast<int>(from.y)) +
         " to " + std::to_string(static_cast<int>(to.x)) + " " + std::to_string(static_cast<int>(to.y)) +
         " in " + std::to_string(steps) + " frames");
    engine::HeadlessBackend* backend = sim_->backend();
    backend->touchBegan(from);
    // The touch moves in equal parts after each frame: with 4 steps it reaches 1/4, 1/2, 3/4 and
    // then the end point exactly. The last move and the release fall between the same two ticks.
    // With 0 steps the loop is skipped and nothing is divided.
    for (int i = 1; i <= steps; ++i) {
        frame();
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        backend->touchMoved(from + (to - from) * t);
    }
    backend->touchEnded(to);
    frame();
}

void SoakRun::swipe(int direction) {
    ++stats_.swipes;
    note(std::string("swipe ") + kDirectionNames[direction & 3]);
    float x = 0.0f, y = 0.0f;
    boardCentre(x, y);
    // The length is 1.2 to 2.0 times the swipe distance, so the drag clears the threshold with a
    // margin. The start is shifted by up to 20 units each way, which leaves the direction
    // unchanged because both ends move together. Up adds to y.
    const float d = swipeDistance() * (1.2f + 0.1f * static_cast<float>(chance(0, 8)));
    engine::Vec2 from(x + static_cast<float>(chance(-20, 20)), y + static_cast<float>(chance(-20, 20)));
    engine::Vec2 to = from;
    switch (direction) {
    case 0:
        to.y += d;
        break;
    case 1:
        to.x += d;
        break;
    case 2:
        to.y -= d;
        break;
    default:
        to.x -= d;
        break;
    }
    drag(from, to, chance(2, 8));
}

void SoakRun::pressBack() {
    note("back");
    ++stats_.backKeys;
    sim_->backend()->key(engine::KeyCode::Back);
    frame();
}

// Returns names and boxes by value and not node pointers, because the taps that follow run frames
// that may destroy the nodes. Empty when the running scene does not list its controls.
std::vector<std::pair<std::string, engine::Rect>> SoakRun::visibleControls() const {
    std::vector<std::pair<std::string, engine::Rect>> controls;
    auto* inspectable = dynamic_cast<InspectableScene*>(engine::Director::get().getRunningScene());
    if (!inspectable) return controls;
    for (const auto& [name, node] : inspectable->tappableControls()) {
        if (!node || !shownOnScreen(node)) continue;
        engine::Rect box = node->getBoundingBox();
        // A bounding box is in its parent's space, while touches are sent in world coordinates. A
        // node without a parent keeps its box as it is.
        if (const engine::Node* parent = node->getParent())
            box = parent->nodeToWorldTransform().applyToRect(box);
        controls.emplace_back(name, box);
    }
    return controls;
}

// Taps the middle of the first control with this name. Returns false, with no frame run and
// nothing counted, when it is not on screen. True means only that it was tapped, not that the game
// acted on it.
bool SoakRun::tapControl(const std::string& name) {
    for (const auto& [control, box] : visibleControls()) {
        if (control != name) continue;
        ++stats_.controlTaps;
        note("control " + name);
        tapAt(engine::Vec2(box.getMidX(), box.getMidY()));
        return true;
    }
    return false;
}

bool SoakRun::tapRandomControl() {
    const auto controls = visibleControls();
    if (controls.empty()) return false;
    const auto& [name, box] = controls[static_cast<size_t>(chance(0, static_cast<int>(controls.size()) - 1))];
    ++stats_.controlTaps;
    note("control " + name);
    // Anywhere inside it, edges included.
    const float fx = static_cast<float>(chance(5, 95)) / 100.0f;
    const float fy = static_cast<float>(chance(5, 95)) / 100.0f;
    tapAt(engine::Vec2(box.getMinX() + fx * box.size.width, box.getMinY() + fy * box.size.height));
    return true;
}

void SoakRun::tapAnywhere() {
    const engine::Size size = engine::Director::get().getWinSize();
    tapAt(engine::Vec2(static_cast<float>(chance(0, static_cast<int>(size.width))),
                       static_cast<float>(chance(0, static_cast<int>(size.height)))));
}

void SoakRun::visitBackground() {
    ++stats_.backgrounds;
    note("background");
    sim_->backend()->enterBackground();
    // Passed on to the checker, so held-back input adds no hang time until the app returns.
    foreground_ = false;
    // Time passes while the app is away; nothing ticks. A date answer may arrive meanwhile.
    frames(chance(1, 120));
    if (percent(20)) hostDateAnswer();
    note("foreground");
    sim_->backend()->enterForeground();
    foreground_ = true;
    frame();
}

// The host answers a date request: usually today, sometimes the next day, now and then a date
// that is no calendar date, or a failure. Answers also come when nothing was asked.
void SoakRun::hostDateAnswer() {
    // The draws are nested: 15 in 100 calls fail, a fifth of the rest (17 in 100) first move today
    // forward a day, and a twentieth of the rest (about 4 in 100) send a bad date. The move comes
    // before the bad date, so the next good answer still shows it.
    DesktopHost* host = sim_->host();
    if (percent(15)) {
        ++stats_.dateFailures;
        note("date failure");
        host->failDate();
        return;
    }
    if (percent(20)) {
        static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The table gives February 29 days and the second test takes one away outside leap years.
        // In 2024 the 29th stands and the next step gives 1 March; in 2025 the step from the 28th
        // goes straight to 1 March.
        if (++dateDay_ > kDays[dateMonth_ - 1] || (dateMonth_ == 2 && dateDay_ > 28 && dateYear_ % 4 != 0)) {
            dateDay_ = 1;
            if (++dateMonth_ > 12) {
                dateMonth_ = 1;
                ++dateYear_;
            }
        }
    }
    // Bad dates are included in this count; badDates tells how many there were.
    ++stats_.dateAnswers;
    if (percent(5)) {
        ++stats_.badDates;
        static constexpr int kBad[][3] = {{2024, 13, 1}, {2024, 2, 30}, {2023, 2, 29},
                                          {-1, -1, -1},  {2024, 4, 0},  {99999, 1, 1}};
        // The upper bound is the last of the six rows above and must change along with the table.
        const auto& bad = kBad[chance(0, 5)];
        note("bad date " + std::to_string(bad[0]) + "-" + std::to_string(bad[1]) + "-" +
             std::to_string(bad[2]));
        host->answerDate(bad[0], bad[1], bad[2]);
        return;
    }
    note("date " + std::to_string(dateYear_) + "-" + std::to_string(dateMonth_) + "-" +
         std::to_string(dateDay_));
    host->answerDate(dateYear_, dateMonth_, dateDay_);
}

// --- Play ----------------------------------------------------------------------------------------

void SoakRun::playStep(PlayScene& scene) {
    if (scene.gameEnded()) {
        if (!currentGameCounted_ && &scene == currentGame_) {
            currentGameCounted_ = true;
            ++(scene.probe().gameWon ? stats_.wins : stats_.losses);
        }
        resultsStep(scene);
        return;
    }
    const double played = sim_->backend()->now() - gameStartedAt_;
    if (played > gameBudget_) {
        leaveGame();
        return;
    }
    // Before play: usually START, sometimes the panel's other buttons.
    const bool waitingToStart = scene.probe().panel.startButton && scene.awaitingStart() &&
                                shownOnScreen(scene.probe().panel.startButton) &&
                                scene.probe().panel.startButton->getOpacity() == 255;
    // The button must be fully opaque, so it is not pressed while still fading. The other 40 in
    // 100 rounds go on to the general roll, which tries swipes, taps and keys against the start
    // panel.
    if (waitingToStart && percent(60)) {
        tapControl("startButton");
        return;
    }
    // The limits add up, so each share is the gap to the limit before: greedy swipes 450 in 1000,
    // random swipes 150, waits 115 (755 to 870), a new game forced over this one 3. Changing one
    // limit also changes the share of the branch after it.
    const int roll = chance(1, 1000);
    if (roll <= 450) {
        ++stats_.greedySwipes;
        swipe(rules::chooseDirection(boardStateOf(scene)));
    } else if (roll <= 600) {
        swipe(chance(0, 3));
    } else if (roll <= 670) {
        tapRandomControl();
    } else if (roll <= 730) {
        tapAnywhere();
    } else if (roll <= 755) {
        pressBack();
    } else if (roll <= 870) {
        ++stats_.waits;
        const int count = chance(1, 180);
        note("wait " + std::to_string(count) + " frames");
        frames(count);
    } else if (roll <= 900) {
        ++stats_.pauses;
        // The tap may find no button, for instance with another panel up. The round still counts
        // as a pause, and the second half then acts on whatever is showing.
        if (tapControl("settingsButton")) frames(chance(1, 90));
        // The panel's buttons, or the settings button again to close it.
        if (percent(50)) {
            tapRandomControl();
        } else {
            tapControl("settingsButton");
        }
    } else if (roll <= 920) {
        visitBackground();
    } else if (roll <= 940) {
        hostDateAnswer();
        frame();
    } else if (roll <= 980) {
        const engine::Size size = engine::Director::get().getWinSize();
        auto point = [&] {
            return engine::Vec2(static_cast<float>(chance(0, static_cast<int>(size.width))),
                                static_cast<float>(chance(0, static_cast<int>(size.height))));
        };
        drag(point(), point(), chance(1, 20));
    } else if (roll <= 997) {
        // A touch that never ends, then a new one: a finger lifted off the screen's edge.
        sim_->backend()->touchBegan(engine::Vec2(10.0f, 10.0f));
        frames(chance(1, 10));
        swipe(chance(0, 3));
    } else {
        ++stats_.replacedMidGame;
        startGameDirectly();
        frame();
    }
}

// Every step runs frames, and a frame may replace the scene: after one, the scene is looked up
// again, never reached through an old reference.
PlayScene* runningPlay() {
    return dynamic_cast<PlayScene*>(engine::Director::get().getRunningScene());
}

// A game played long enough is left the way players leave: the pause panel's quit or restart,
// the back key into the panel, or straight into another game.
void SoakRun::leaveGame() {
    const int roll = chance(1, 100);
    if (roll <= 35) {
        // Counts the attempt, unlike resultsStep, which counts a quit only when the button was
        // there to tap. If the panel's button is missing, the back key is tried instead.
        ++stats_.quits;
        if (tapControl("settingsButton")) frames(chance(20, 60));
        if (!tapControl("panelQuitButton")) pressBack();
    } else if (roll <= 60) {
        ++stats_.restarts;
        if (tapControl("settingsButton")) frames(chance(20, 60));
        if (!tapControl("panelRestartButton")) pressBack();
    } else if (roll <= 85) {
        pressBack();
        frames(chance(10, 40));
        const PlayScene* scene = runningPlay();
        if (scene && scene->probe().panel.pausePanel && scene->probe().panel.pausePanel->isVisible())
            tapControl("panelQuitButton");
    } else {
        ++stats_.replacedMidGame;
        startGameDirectly();
    }
    frames(chance(1, 30));
    // A panel that would not take the taps is left by the next round's budget check again; push
    // the game along meanwhile so the run does not idle.
    gameBudget_ += 5.0;
}

void SoakRun::resultsStep(const PlayScene& ended) {
    // Read before any frame runs, because the scene may be destroyed in the next one. From then on
    // just its address is compared.
    const bool offersNext = ended.probe().gameWon && !ended.probe().isEndlessMode;
    const void* which = &ended;
    // Let the results slide in, sometimes tapping around them first.
    frames(chance(10, 90));
    if (engine::Director::get().getRunningScene() != which) return;
    const int roll = chance(1, 100);
    if (roll <= 55) {
        // The same button leads on to the next level after a won campaign or daily game, and
        // otherwise plays again, so the tap is tallied as one or the other.
        if (tapControl("resultsNextButton")) ++(offersNext ? stats_.nexts : stats_.restarts);
    } else if (roll <= 75) {
        if (tapControl("resultsQuitButton")) ++stats_.quits;
    } else if (roll <= 85) {
        pressBack();
    } else if (roll <= 95) {
        tapAnywhere();
    } else {
        visitBackground();
    }
    frames(chance(1, 40));
}

// --- Menus ---------------------------------------------------------------------------------------

// A campaign level of the next goal type in turn, so every type the catalogue has gets played.
int SoakRun::nextCampaignLevel() {
    const std::vector<LevelStruct>& levels = sim_->app()->levels;
    if (levels.empty()) return 0;
    // Tries each goal type at most once, carrying on from the last one used. If the last was 2 and
    // no level has type 3, type 4 is tried next. When no level matches any type, the fallback
    // below picks from the whole list.
    for (int tries = 0; tries < GoalTypes::goalTypeCount; ++tries) {
        nextGoalType_ = (nextGoalType_ + 1) % GoalTypes::goalTypeCount;
        std::vector<int> ofType;
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].goalType == nextGoalType_) ofType.push_back(static_cast<int>(i));
        if (!ofType.empty())
            return ofType[static_cast<size_t>(chance(0, static_cast<int>(ofType.size()) - 1))];
    }
    return chance(0, static_cast<int>(levels.size()) - 1);
}

// Goes round the menus and ignores whether the start worked. The caller runs at least one frame
// afterwards, and noteScene counts the game then if one really opened.
void SoakRun::startGameDirectly() {
    note("start a game directly");
    const int roll = chance(1, 100);
    if (roll <= 60) {
        sim_->startLevel(nextCampaignLevel());
    } else if (roll <= 85) {
        static constexpr int kModes[3] = {GoalTypes::ScoreAttack, GoalTypes::Rebound, GoalTypes::Detonator};
        sim_->startEndless(kModes[chance(0, 2)]);
    } else {
        // Slots run from 1 to 3, matching the three daily level buttons in the menu.
        sim_->startDaily(chance(1, 3));
    }
}

void SoakRun::menuStep(TitleScene& scene) {
    DesktopHost* host = sim_->host();
    // The host answers a waiting date request after a moment (and now and then not for a while).
    if (host->pendingDateRequests() > 0 && percent(30)) {
        // The delay is up to 60 frames, one second. In the other 70 of 100 rounds the request
        // stays open and the menu is used while it waits.
        frames(chance(1, 60));
        hostDateAnswer();
        frame();
        return;
    }
    // A quit confirmation on screen: the player answers it.
    if (auto* dialogs = dynamic_cast<RecordingDialogs*>(&host->dialogs());
        dialogs && !dialogs->shown.empty()) {
        // Copied before the clear, which destroys the string in the list. Clearing marks the
        // dialog as dealt with, so later rounds do not answer it again. A quit that is not
        // confirmed falls through to a normal menu action.
        const std::string shown = dialogs->shown.back();
        dialogs->shown.clear();
        if (shown == "quit" && percent(30)) {
            ++stats_.quitConfirmed;
            // Confirms through the same JNI entry point the Android side would call, here without
            // a Java environment. quitRequested_ then makes sessionOver() true, and the main loop
            // starts a new session.
            Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(nullptr, nullptr);
            quitRequested_ = true;
            frame();
            return;
        }
    }
    const int roll = chance(1, 100);
    if (roll <= 45) {
        tapRandomControl();
    } else if (roll <= 60) {
        // The way in to each kind of game.
        static const char* const kWays[] = {
            "levelsButton", "endlessButton",     "dailyButton",       "classicRow",        "reboundRow",
            "detonatorRow", "dailyLevelButton1", "dailyLevelButton2", "dailyLevelButton3", "pageRightButton"};
        // Most names belong to one page, so often there is nothing to tap. That costs no virtual
        // time, and the main loop simply rolls again.
        tapControl(kWays[chance(0, static_cast<int>(std::size(kWays)) - 1)]);
    } else if (roll <= 70) {
        tapAnywhere();
    } else if (roll <= 76) {
        pressBack();
    } else if (roll <= 84) {
        ++stats_.waits;
        const int count = chance(1, 60);
        note("wait " + std::to_string(count) + " frames");
        frames(count);
    } else if (roll <= 86) {
        visitBackground();
    } else if (roll <= 88) {
        hostDateAnswer();
        frame();
    } else {
        startGameDirectly();
        frame();
    }
    (void)scene;
}

} // namespace

// The SoakRun lives just for this call. Its destructor restores the log sink and removes the
// scratch folder after the result is known, on failure as well.
int runSoak(const SoakOptions& options, std::ostream& out, std::ostream& err) {
    SoakRun run(options, err);
    return run.run(out);
}

} // namespace sim

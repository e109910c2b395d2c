/*
 * Sorts a parsed script into set-up values and run commands, then plays the commands against a
 * target. advance() is called repeatedly with the script's clock and works through commands until
 * a hold, a drag or a wait makes it return. execute() carries out instant commands directly, but
 * for drags, swipes and waits it only records state that advance() plays out over later calls. A
 * failure stores the line and reason and ends the script for good.
 */
#include "ScriptPlayer.h"

#include <algorithm>

namespace desktop {

using sim::Command;
using sim::CommandKind;

// Both outputs are filled as lines are read, so after a false return they hold part of the script.
bool planScript(const std::vector<Command>& commands, ScriptSetup& setup, std::vector<Command>& run,
                std::string& error) {
    bool started = false;
    for (const Command& c : commands) {
        if (sim::isSetupCommand(c.kind)) {
            if (started) {
                error = "line " + std::to_string(c.line) + ": set-up line after start";
                return false;
            }
            switch (c.kind) {
            case CommandKind::Seed:
                setup.seed = static_cast<uint32_t>(c.numbers[0]);
                break;
            case CommandKind::Size:
                setup.size = engine::Size(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1]));
                break;
            case CommandKind::Lang:
                setup.language = c.words[0];
                break;
            case CommandKind::DataDir:
                setup.dataDir = c.words[0];
                break;
            case CommandKind::HostMissing:
                // Repeated lines add to the list, whereas a repeated seed, size, language or
                // folder replaces the earlier one.
                setup.missingMethods.insert(setup.missingMethods.end(), c.words.begin(), c.words.end());
                break;
            case CommandKind::Setting:
                setup.settings.push_back(c.words);
                break;
            default:
                break;
            }
            continue;
        }
        // The window's game is running from the first frame; `start` only marks the spot.
        started = true;
        if (c.kind == CommandKind::Start) continue;
        // The date line still runs in its turn; the flag lets the front end know beforehand that
        // an answer will come.
        if (c.kind == CommandKind::Date || c.kind == CommandKind::DateFail) setup.answersDates = true;
        run.push_back(c);
    }
    return true;
}

void ScriptPlayer::fail(const Command& c, const std::string& why) {
    status_ = Status::Failed;
    error_ = "line " + std::to_string(c.line) + ": " + why;
}

ScriptPlayer::Status ScriptPlayer::advance(double now, ScriptTarget& target) {
    while (status_ == Status::Running) {
        // Tested before each step, so a hold also freezes a drag under way. The clock runs on, and
        // the drag may jump ahead afterwards.
        if (target.holdsScript()) return status_;
        if (drag_) {
            const Drag& d = *drag_;
            // A drag begun at 5.0 for 0.1 seconds is half done at 5.05. A late frame is clamped to
            // the end, and a zero length counts as complete without dividing by it.
            const double f = d.seconds > 0 ? std::clamp((now - d.start) / d.seconds, 0.0, 1.0) : 1.0;
            const engine::Vec2 p = d.from + (d.to - d.from) * static_cast<float>(f);
            target.pointerMove(p);
            if (f < 1.0) return status_;
            target.pointerUp(d.to);
            // d refers into drag_, so the reset must come after its last use.
            drag_.reset();
        }
        // A negative value means no wait is pending.
        if (waitUntil_ >= 0) {
            if (now < waitUntil_) return status_;
            waitUntil_ = -1.0;
        }
        // Reached only when no drag or wait is pending, so a script ending in either plays it out
        // before finishing.
        if (next_ >= commands_.size()) {
            status_ = Status::Finished;
            break;
        }
        // Stepping next_ first means a command is executed once, even if its drag or wait lasts
        // many frames.
        const Command& c = commands_[next_++];
        if (!execute(c, now, target)) break;
    }
    return status_;
}

bool ScriptPlayer::execute(const Command& c, double now, ScriptTarget& target) {
    auto point = [&](size_t i) {
        return engine::Vec2(static_cast<float>(c.numbers[i]), static_cast<float>(c.numbers[i + 1]));
    };
    switch (c.kind) {
    case CommandKind::Tap:
        target.pointerDown(point(0));
        target.pointerUp(point(0));
        break;
    case CommandKind::Drag:
        target.pointerDown(point(0));
        // Numbers 0 and 1 are the start, 2 and 3 the end, and an optional fifth the length in
        // seconds.
        drag_ = Drag{point(0), point(2), now, c.numbers.size() > 4 ? c.numbers[4] : kDragSeconds};
        break;
    case CommandKind::Swipe: {
        const std::string& w = c.words[0];
        // Any word other than up, right or down counts as left.
        const int direction = w == "up" ? 0 : w == "right" ? 1 : w == "down" ? 2 : 3;
        auto [from, to] = target.swipePath(direction);
        target.pointerDown(from);
        drag_ = Drag{from, to, now, kSwipeSeconds};
        break;
    }
    case CommandKind::Back:
        target.backKey();
        break;
    case CommandKind::Key:
        target.key(c.words[0]);
        break;
    case CommandKind::Wait:
        // Counted from the frame that reaches the line: one second from 5.02 ends at 6.02, not
        // 6.0.
        waitUntil_ = now + c.numbers[0];
        break;
    case CommandKind::Level:
        if (!target.startLevel(static_cast<int>(c.numbers[0]))) {
            fail(c, "no level can be started here");
            return false;
        }
        break;
    case CommandKind::Endless:
        if (!target.startEndless(static_cast<int>(c.numbers[0]))) {
            fail(c, "no endless game can be started here");
            return false;
        }
        break;
    case CommandKind::Daily:
        if (!target.startDaily(static_cast<int>(c.numbers[0]))) {
            fail(c, "no daily level can be started here");
            return false;
        }
        break;
    case CommandKind::Date:
        target.answerDate(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1]),
                          static_cast<int>(c.numbers[2]));
        break;
    case CommandKind::DateFail:
        target.failDate();
        break;
    case CommandKind::Background:
        target.enterBackground();
        break;
    case CommandKind::Foreground:
        target.enterForeground();
        break;
    case CommandKind::Dump:
        target.dump();
        break;
    case CommandKind::Start:
        break;
    default:
        // planScript keeps set-up lines out of its run list, so this catches commands that did not
        // come through it.
        fail(c, "set-up line after start");
        return false;
    }
    return true;
}

} // namespace desktop

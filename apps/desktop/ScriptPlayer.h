#pragma once
// Replays a numbrel-sim script against the real window. Set-up lines are read before the
// window opens (planScript); the rest runs frame by frame on the script's clock, turning
// taps, drags and swipes into pointer events that take the same road as the player's mouse.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScriptReader.h"
#include "engine/core/Types.h"

namespace desktop {

/// What the script's set-up lines ask for before the game starts.
struct ScriptSetup {
    std::optional<uint32_t> seed;
    std::optional<engine::Size> size;
    std::string language;
    std::string dataDir;
    std::vector<std::string> missingMethods;
    std::vector<std::vector<std::string>> settings; ///< key, type, value
    /// The script answers date requests itself (date / date-fail lines).
    bool answersDates = false;
};

/// Splits a parsed script into its set-up and the commands that run once the game is up.
/// False, with error naming the line, for a set-up line after the game started.
bool planScript(const std::vector<sim::Command>& commands, ScriptSetup& setup, std::vector<sim::Command>& run,
                std::string& error);

/// What the script drives. Points are game points, origin bottom left.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual void pointerDown(engine::Vec2 p) = 0;
    virtual void pointerMove(engine::Vec2 p) = 0;
    virtual void pointerUp(engine::Vec2 p) = 0;
    virtual void backKey() = 0;
    /// A key pressed and let go, by the script's name for it (enter, space, tab, up, ...).
    virtual void key(const std::string& name) = 0;
    /// Start and end of a swipe in a direction (0 up, 1 right, 2 down, 3 left).
    virtual std::pair<engine::Vec2, engine::Vec2> swipePath(int direction) = 0;
    virtual bool startLevel(int index) = 0;
    virtual bool startEndless(int goalType) = 0;
    virtual bool startDaily(int slot) = 0;
    virtual void answerDate(int year, int month, int day) = 0;
    virtual void failDate() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    virtual void dump() = 0;
    /// Later lines wait while this holds (a dump's picture not yet drawn: a tap after the dump
    /// must not reach the frame the picture shows).
    virtual bool holdsScript() const { return false; }
};

class ScriptPlayer {
public:
    enum class Status { Running, Finished, Failed };
    /// How long a swipe's drag lasts, seconds (as in the simulator).
    static constexpr double kSwipeSeconds = 0.1;
    /// A drag's default length, seconds.
    static constexpr double kDragSeconds = 0.1;

    explicit ScriptPlayer(std::vector<sim::Command> commands) : commands_(std::move(commands)) {}

    /// Runs what is due by script time `now` (seconds, never decreasing).
    Status advance(double now, ScriptTarget& target);
    Status status() const { return status_; }
    /// Why the script stopped, naming the line.
    const std::string& error() const { return error_; }

private:
    bool execute(const sim::Command& c, double now, ScriptTarget& target);
    void fail(const sim::Command& c, const std::string& why);

    std::vector<sim::Command> commands_;
    size_t next_ = 0;
    Status status_ = Status::Running;
    std::string error_;
    double waitUntil_ = -1.0;
    struct Drag {
        engine::Vec2 from, to;
        double start = 0, seconds = 0;
    };
    std::optional<Drag> drag_;
};

} // namespace desktop

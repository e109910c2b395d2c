#pragma once
// The record of one game: how it started (the screen, the random stream, the settings and the
// selection the menus made, or the saved state it came back from) and every input after that
// with its place on the game clock (the frame ticks between inputs, runs of one length in one
// line). Touches are kept by what they touched, not where on the screen: a touch begins on a
// control (by its name, at a point of its box) or away from every control (from the screen's
// centre), and moves by distances in the scene's own unit (the play scene's swipe threshold),
// so a record plays at any screen size. Played back on the same build it gives the same game;
// the replays are this record in text. Records of version 1 (screen points) still read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace resume {

struct InputEvent {
    enum class Kind {
        Tick,           // `count` frames of `dt` seconds each
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        KeyPressed,
        KeyReleased,
        Background,
        Foreground,
        Date,           // the host's answer to a date request: year, month, day in `values`
        DateFailed,
        Hold,           // a resumed game waits behind the pause panel
        Release,        // ... until the player closes the panel
        ReleaseTap,     // ... or taps one of its buttons at x, y
        ReleaseKey,     // ... or presses a key of the keyboard focus (`key`), the panel left open
        MusicEnded,     // the background track came to its end (the next one is drawn at random)
    };
    Kind kind = Kind::Tick;
    float dt = 0.0f;
    int32_t count = 1;
    int32_t id = 0;      // touch id
    float x = 0.0f, y = 0.0f;
    int32_t key = 0;     // engine::KeyCode as a number
    std::array<int32_t, 3> values{};
    /// Version 2 touch-began and release-tap: the control touched (empty: none, "-" in text). x, y are then
    /// the point in the control's box (-0.5..0.5 of its size from its centre), or from the screen's centre in
    /// touch units; later touch events give x, y from where the touch began, in touch units.
    std::string control;

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

/// What the menus had chosen when the play scene was made (GameApp's selection).
struct Selection {
    int32_t levelIndex = 0;
    int32_t goalType = 0;
    int32_t goalTime = 0;
    int32_t goalValue = 0;
    int32_t levelPathCode = 1;
    bool endless = false;
    int32_t endlessGoalType = 0;
    bool daily = false;
    int32_t dailySlot = 0;
    std::array<int32_t, 3> dailyLevels{-1, -1, -1};
    std::array<bool, 3> dailyCompleted{};
    std::array<int32_t, 3> calendar{-1, -1, -1};
    bool calendarReady = false;
    std::vector<int32_t> monthProgress;
    // The background music as the game began: whether a track was still playing decides
    // whether the play scene draws a new one from the random stream. -1: not known (an older
    // record), the music is left as it is.
    int32_t musicTrack = -1;
    bool musicPlaying = false;

    friend bool operator==(const Selection&, const Selection&) = default;
};

struct GameRecord {
    static constexpr int kVersion = 2;
    /// Read from a version 1 record: touches are at screen points (and written so again).
    bool screenCoordinates = false;
    float width = 0.0f, height = 0.0f;
    /// The play scene was made during a frame (a button's effect, a timer), so it came on
    /// screen at that frame's end; otherwise at the end of the first frame recorded.
    bool startedInFrame = false;
    /// engine::Random::exportState() when the play scene was made.
    std::string randomState;
    /// engine::SettingsStore::encode() of the store's values then.
    std::string settings;
    Selection selection;
    /// A game brought back from its saved state (SavedGame's text): the record starts there,
    /// not with a new deal. Empty for a game played from its start.
    std::string fromState;
    std::vector<InputEvent> events;

    /// Appends, folding a tick of the same length into the last one (a record stays small).
    void add(const InputEvent& event);
    void addTick(float dt);

    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

/// The record as text (README: "Game records").
std::string writeRecord(const GameRecord& record);

struct ParseError {
    int line = 0;
    std::string message;
};

/// The reverse of writeRecord(); nothing, with the line and what is wrong there, for any text
/// writeRecord() could not have written (the numbers are range-checked, floats exact).
std::optional<GameRecord> parseRecord(const std::string& text, ParseError& error);

} // namespace resume

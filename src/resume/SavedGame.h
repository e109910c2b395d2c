#pragma once
// A game in progress as its state, not its history: the menus' selection, the rules' board at
// a settled moment (with its timers) and the random stream there, and the input of the move
// that was under way when the state was kept, if any. Nothing in it depends on the screen, and
// its size does not grow with the game: a launch rebuilds the play scene from it at once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resume/GameRecord.h"
#include "rules/BoardState.h"

namespace resume {

/// The move under way when the game went to the background: the input that began it on the
/// saved board and the frames played since (a move lasts a few seconds). A launch plays them
/// again, so the game comes back exactly where it was left, mid-move.
struct InFlight {
    enum class Kind : uint8_t { None, Swipe, Expire };
    Kind kind = Kind::None;
    int32_t direction = -1; // Swipe
    struct Frames {
        float dt = 0.0f;
        int32_t count = 0;
        friend bool operator==(const Frames&, const Frames&) = default;
    };
    /// Runs of frames of one length, in order.
    std::vector<Frames> frames;
    /// More runs than this are no move of ours (it would have ended long before).
    static constexpr size_t kMostRuns = 2000;
    void addFrame(float dt);
    friend bool operator==(const InFlight&, const InFlight&) = default;
};

struct SavedGame {
    static constexpr int kVersion = 1;
    Selection selection;
    /// Settled: no step of a move pending.
    rules::BoardState board;
    /// engine::Random::exportState() at that moment.
    std::string randomState;
    /// START was pressed: the game comes back playing (behind the pause panel), else on its
    /// instructions panel.
    bool started = true;
    /// Seconds the background track had played (0: from its start, or not known), so a game
    /// brought back hears it on from there and its end comes when it would have.
    double musicPosition = 0.0;
    InFlight inFlight;
    friend bool operator==(const SavedGame&, const SavedGame&) = default;
};

/// The state as lines of text (README: "Games in progress").
std::string writeSavedGame(const SavedGame& game);
/// The reverse; nothing, with the line and what is wrong there, for anything else. A board
/// that could not be settled or a tile no rule makes is refused.
std::optional<SavedGame> parseSavedGame(const std::string& text, ParseError& error);

} // namespace resume

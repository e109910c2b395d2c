#pragma once
// The play scene's phase: what a tap, the settings button and the back key mean. The scene
// changes it in one place (GameScene::setPhase); what is drawn follows it, never the other way.

#include <cstdint>

enum class PlayPhase : uint8_t {
    /// The instructions panel (or its settings view) before START.
    PreGame,
    /// A tutorial level: START never shows; its script, then free play, until the script hands
    /// the board over (level 2) or the game ends.
    Tutorial,
    /// START pressed, the board is live.
    Playing,
    /// The pause panel is up over a game under way.
    Paused,
    /// The results own the screen.
    Ended,
};

/// A set of phases, for the tap routing table.
using PhaseSet = uint8_t;

constexpr PhaseSet phaseBit(PlayPhase phase) {
    return static_cast<PhaseSet>(1u << static_cast<unsigned>(phase));
}

constexpr PhaseSet phasesOf(PlayPhase a) {
    return phaseBit(a);
}

template <class... More> constexpr PhaseSet phasesOf(PlayPhase a, More... more) {
    return static_cast<PhaseSet>(phaseBit(a) | phasesOf(more...));
}

inline constexpr PhaseSet kAnyPhase = phasesOf(PlayPhase::PreGame, PlayPhase::Tutorial, PlayPhase::Playing,
                                               PlayPhase::Paused, PlayPhase::Ended);

/// The phase's name in state dumps and logs.
constexpr const char* phaseName(PlayPhase phase) {
    switch (phase) {
    case PlayPhase::PreGame:
        return "pre-game";
    case PlayPhase::Tutorial:
        return "tutorial";
    case PlayPhase::Playing:
        return "playing";
    case PlayPhase::Paused:
        return "paused";
    case PlayPhase::Ended:
        return "ended";
    }
    return "?";
}

/*
 * Plays a series of games through the simulator's real scenes and prints the totals as one JSON
 * object. Each game has its own Simulator and a seed made from its number, so the same call sets
 * up the same series. Within a game the loop presses START, waits while input is off, and
 * otherwise swipes where the chosen player points for the board as it stands.
 */
#include "Bot.h"

#include <map>
#include <ostream>

#include "Json.h"
#include "SceneProbe.h"
#include "Simulator.h"
#include "app/GameApp.h"
#include "board/InstructionPanel.h"
#include "board/PlayScene.h"
#include "engine/core/Director.h"
#include "engine/graphics/Sprite.h"
#include "rules/BoardState.h"
#include "rules/Chooser.h"
#include "tile/GameTile.h"

namespace sim {
namespace {

// Null when another kind of scene is running. The running scene can change during a wait, so the
// pointer is fetched again at each step.
PlayScene* playScene() {
    return dynamic_cast<PlayScene*>(engine::Director::get().getRunningScene());
}

} // namespace

int runBot(int games, std::ostream& out, solver::PlayerKind player, const solver::Strength& strength) {
    // Campaign goal types in catalogue order, then the endless modes.
    struct Stats {
        int games = 0, wins = 0;
        long long score = 0;
    };
    std::map<int, Stats> perType;
    long long moves = 0;
    int wins = 0;
    for (int g = 0; g < games; ++g) {
        Simulator simulator;
        simulator.setSeed(static_cast<uint32_t>(1000 + g));
        if (!simulator.start()) return 1;
        simulator.wait(2.0);
        // Every fourth game is endless: games 3, 7 and 11 get goal types 0, 3 and 5, then the
        // cycle repeats. The others step through levels 3 to 98, seven at a time: game 0 plays
        // level 3, game 1 level 10, game 14 wraps round to level 5.
        bool endless = g % 4 == 3;
        bool ok = endless ? simulator.startEndless((g / 4) % 3 == 0   ? 0
                                                   : (g / 4) % 3 == 1 ? 3
                                                                      : 5)
                          : simulator.startLevel(3 + (g * 7) % 96);
        // A game that doesn't open is left out of the means per goal type.
        if (!ok) continue;
        simulator.wait(1.0);
        PlayScene* s = playScene();
        if (!s) continue;
        solver::StrongPlayer strong(strength, static_cast<uint32_t>(1000 + g));
        // Read now, because the play scene may be gone when the result is filed.
        int type = s->probe().goalType;
        // Start play past the instruction panel, then swipe until the game ends.
        for (int step = 0; step < 600 && (s = playScene()) && !s->gameEnded(); ++step) {
            if (s->probe().panel.startButton && s->awaitingStart() && s->inputEnabled) {
                // The pre-game panel takes every touch until START is pressed.
                s->startButtonPressed();
                simulator.wait(1.0);
                continue;
            }
            if (!s->inputEnabled) {
                simulator.wait(0.1);
                continue;
            }
            const rules::BoardState board = boardStateOf(*s);
            simulator.swipe(player == solver::PlayerKind::Strong ? strong.choose(board)
                                                                 : rules::chooseDirection(board));
            ++moves;
            simulator.wait(0.5);
        }
        s = playScene();
        Stats& st = perType[type];
        ++st.games;
        // A game whose scene has gone still counts as played, with no score and no win.
        if (s) {
            st.score += s->board.score.goalProgress;
            if (s->probe().gameWon) {
                ++st.wins;
                ++wins;
            }
        }
    }
    Json json;
    json.beginObject()
        .key("player")
        .value(player == solver::PlayerKind::Strong ? "strong" : "greedy")
        .key("games")
        .value(games)
        .key("wins")
        .value(wins)
        .key("moves")
        .value(static_cast<int64_t>(moves));
    json.key("meanScorePerGoalType").beginObject();
    for (const auto& [type, st] : perType)
        json.key(std::to_string(type)).value(st.games ? static_cast<double>(st.score) / st.games : 0.0);
    json.endObject().endObject();
    out << json.str() << "\n";
    return 0;
}

} // namespace sim

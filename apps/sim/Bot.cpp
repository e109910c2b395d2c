#include "Bot.h"

#include <map>
#include <ostream>

#include "Json.h"
#include "Simulator.h"
#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Director.h"
#include "engine/graphics/Sprite.h"
#include "tile/GameTile.h"

namespace sim {
namespace {

GameScene* playScene() { return dynamic_cast<GameScene*>(engine::Director::get().getRunningScene()); }

// The row that best takes the centre tile: one it completes to 11, else the one it brings
// closest to 11 without passing it, else any open row.
int chooseDirection(GameScene& s) {
    int best = -1, bestScore = -1000;
    const int value = s.centreTile ? s.centreTile->tileNumber : 0;
    for (int d = 0; d < 4; ++d) {
        if (s.isDirectionLocked(d)) continue;
        GameScene::Row& row = s.rowForDirection(d);
        if (GameScene::firstFreeSlot(row) < 0) continue;
        int sum = GameScene::rowSum(row) + value;
        int score = sum == 11 ? 100 : sum < 11 ? 50 - (11 - sum) : -sum;
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best < 0 ? 0 : best;
}

} // namespace

int runBot(int games, std::ostream& out) {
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
        bool endless = g % 4 == 3;
        bool ok = endless ? simulator.startEndless((g / 4) % 3 == 0 ? 0 : (g / 4) % 3 == 1 ? 3 : 5)
                          : simulator.startLevel(3 + (g * 7) % 96);
        if (!ok) continue;
        simulator.wait(1.0);
        GameScene* s = playScene();
        if (!s) continue;
        int type = s->goalType;
        // Start play past the instruction panel, then swipe until the game ends.
        for (int step = 0; step < 600 && (s = playScene()) && !s->gameEnded; ++step) {
            if (s->startButton && s->startButton->getTag() == GameScene::kStartWaiting && s->inputEnabled) {
                // The pre-game panel takes every touch until START is pressed.
                s->startButtonPressed();
                simulator.wait(1.0);
                continue;
            }
            if (!s->inputEnabled) {
                simulator.wait(0.1);
                continue;
            }
            simulator.swipe(chooseDirection(*s));
            ++moves;
            simulator.wait(0.5);
        }
        s = playScene();
        Stats& st = perType[type];
        ++st.games;
        if (s) {
            st.score += s->goalProgress;
            if (s->gameWon) {
                ++st.wins;
                ++wins;
            }
        }
    }
    Json json;
    json.beginObject().key("games").value(games).key("wins").value(wins).key("moves").value(static_cast<int64_t>(moves));
    json.key("meanScorePerGoalType").beginObject();
    for (const auto& [type, st] : perType)
        json.key(std::to_string(type)).value(st.games ? static_cast<double>(st.score) / st.games : 0.0);
    json.endObject().endObject();
    out << json.str() << "\n";
    return 0;
}

} // namespace sim

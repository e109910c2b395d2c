#pragma once
// The hint: asked for, the strong player picks the row for the centre tile, and for a moment the
// board shows it in that row's colour: an arrow from the centre tile towards the row and a glow
// on the slot the tile would take. Only a keyboard asks (the window's and the page's hint key),
// so the phone's screens never show it. It decides nothing and draws nothing the rules read, and
// the strong player deals from its own random source, so a game with hints replays exactly; the
// key press is in the game's record like any other input, which marks the hinted move.

#include <array>

#include "engine/core/Node.h"
#include "rules/Row.h"
#include "rules/Tile.h"

class GameScene;
class PlayScene;

namespace engine {
class Sprite;
}

class HintMarker : public engine::Node {
public:
    /// The scene child that holds the marker.
    static constexpr int kTag = 0x4849;
    /// Seconds a hint stays on the board, its fade included.
    static constexpr float kShowSeconds = 1.8f;

    /// A hint on the scene's board: shows it and returns its direction, or -1 when the board
    /// takes none now (no game under way, a move running, a panel up; a log line says so).
    static int request(GameScene& scene);
    /// The direction on show, -1 for none.
    static int shownDirection(const PlayScene& scene);

    void update(float dt) override;

private:
    void show(GameScene& scene, int direction);
    void hide();

    GameScene* scene_ = nullptr;
    int direction_ = -1;
    float shownFor_ = 0.0f;
    // The board the hint was for: a move, a fuse's placement or a restart puts it out of date.
    std::array<rules::Row, rules::kRowCount> rows_{};
    std::array<rules::Tile, 3> queue_{};
    engine::Sprite* arrow_ = nullptr;
    engine::Sprite* glow_ = nullptr;
};

#pragma once
// The whole game with a play scene to look at: what the board and tutorial fixtures share once
// they have started one.

#include <vector>

#include "board/PlayScene.h"
#include "support/GameFixture.h"
#include "tile/GameTile.h"

class PlaySceneFixture : public GameFixture {
protected:
    /// Advances until input is enabled again (at most `limit` seconds).
    void settle(double limit = 6.0) {
        advanceUntil([this] { return scene->inputEnabled; }, limit);
    }

    std::vector<int> numbers(const PlayScene::Row& row) const {
        std::vector<int> out;
        for (const GameTile* tile : row)
            out.push_back(tile->tileNumber);
        return out;
    }

    /// The play scene the fixture started (the director owns it).
    PlayScene* scene = nullptr;
};

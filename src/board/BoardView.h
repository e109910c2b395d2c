#pragma once
// What the play scene draws of the board: the four rows of slot tiles with their sum labels and
// lock icons, the three queue tiles, and the geometry they were laid out with. It holds nodes
// and places, no rule state: the rules' board says what every tile shows.

#include <vector>

#include "engine/core/Types.h"

namespace engine {
class Label;
class Sprite;
class SkeletonAnimation;
} // namespace engine

class GameTile;

struct BoardView {
    /// A row's slots, slot 0 first. The tiles belong to the scene.
    using Row = std::vector<GameTile*>;

    Row rowUp, rowRight, rowDown, rowLeft;
    /// All 28 row tiles in creation order: bottom row, left column, top row, right column.
    std::vector<GameTile*> allRowTiles;
    int rowCapacity = 7;
    engine::Label* labelUp = nullptr;
    engine::Label* labelRight = nullptr;
    engine::Label* labelDown = nullptr;
    engine::Label* labelLeft = nullptr;
    engine::Sprite* lockIconUp = nullptr;
    engine::Sprite* lockIconRight = nullptr;
    engine::Sprite* lockIconDown = nullptr;
    engine::Sprite* lockIconLeft = nullptr;
    GameTile* centreTile = nullptr;
    GameTile* nextTile = nullptr;
    GameTile* thirdTile = nullptr;
    engine::Vec2 centrePos, nextPos, thirdPos;
    float centreScale = 1.0f, nextScale = 1.0f, thirdScale = 1.0f;
    /// The outline behind the centre tile that tells what it is (hidden in detonator games).
    engine::SkeletonAnimation* centreOutline = nullptr;

    // Geometry, fixed at set-up.
    engine::Size winSize;
    engine::Vec2 boardCentre;
    /// One standard tile blank at its standard scale (tileW x tileH).
    engine::Size tileSize;
    float blankScale = 1.0f;
    float rowLabelScale = 1.0f;

    /// The row of a direction (0..3); the left row for anything else.
    Row& rowForDirection(int direction);
    const Row& rowForDirection(int direction) const;
    engine::Label* labelForDirection(int direction) const;
    engine::Sprite* lockIconForDirection(int direction) const;
    /// Direction of one of the four rows, -1 for any other list.
    int directionOfRow(const Row& row) const;
    /// Slots the tiles show taken by a number, a stuck tile or a mimic.
    static int occupiedCount(const Row& row);
};

// The board: rows and their lock state, the queue of three tiles and how it is dealt.

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/core/Random.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tile/GameTile.h"

GameScene::Row& GameScene::rowForDirection(int direction) {
    switch (direction) {
    case Up:
        return rowUp;
    case Right:
        return rowRight;
    case Down:
        return rowDown;
    default:
        return rowLeft;
    }
}

engine::Label* GameScene::labelForDirection(int direction) const {
    switch (direction) {
    case Up:
        return labelUp;
    case Right:
        return labelRight;
    case Down:
        return labelDown;
    case Left:
        return labelLeft;
    default:
        return nullptr;
    }
}

engine::Sprite* GameScene::lockIconForDirection(int direction) const {
    switch (direction) {
    case Up:
        return lockIconUp;
    case Right:
        return lockIconRight;
    case Down:
        return lockIconDown;
    case Left:
        return lockIconLeft;
    default:
        return nullptr;
    }
}

int GameScene::directionOfRow(const Row& row) const {
    if (&row == &rowUp) return Up;
    if (&row == &rowRight) return Right;
    if (&row == &rowDown) return Down;
    if (&row == &rowLeft) return Left;
    return -1;
}

bool GameScene::isDirectionLocked(int direction) const {
    switch (direction) {
    case Up:
        return lockedUp;
    case Right:
        return lockedRight;
    case Down:
        return lockedDown;
    case Left:
        return lockedLeft;
    default:
        return false;
    }
}

void GameScene::setDirectionLocked(int direction, bool locked) {
    switch (direction) {
    case Up:
        lockedUp = locked;
        break;
    case Right:
        lockedRight = locked;
        break;
    case Down:
        lockedDown = locked;
        break;
    case Left:
        lockedLeft = locked;
        break;
    default:
        break;
    }
}

int GameScene::unlockedRowCount() const {
    int count = 0;
    for (int direction = Up; direction <= Left; ++direction)
        count += isDirectionLocked(direction) ? 0 : 1;
    return count;
}

bool GameScene::allRowsLocked() const {
    return unlockedRowCount() == 0;
}

bool GameScene::anyRowLocked() const {
    return unlockedRowCount() < 4;
}

int GameScene::occupiedCount(const Row& row) {
    int count = 0;
    for (const GameTile* tile : row)
        count += (tile->tileNumber != 0 || tile->isStuck || tile->isMimic) ? 1 : 0;
    return count;
}

int GameScene::rowSum(const Row& row) {
    int sum = 0;
    for (const GameTile* tile : row)
        sum += tile->tileNumber;
    return sum;
}

int GameScene::firstFreeSlot(const Row& row) {
    for (size_t i = 0; i < row.size(); ++i) {
        const GameTile* tile = row[i];
        if (tile->tileNumber == 0 && !tile->isStuck && !tile->isMimic) return static_cast<int>(i);
    }
    return -1;
}

void GameScene::showRowSum(int direction, int sum) {
    engine::Label* label = labelForDirection(direction);
    if (!label) return;
    label->setString(std::to_string(sum) + "/11");
    // The side labels have little room: a minus sign makes them smaller.
    if (direction == Left || direction == Right)
        label->setScale(sum < 0 ? 0.8f * rowLabelScale : rowLabelScale);
}

void GameScene::showUILock(bool locked, engine::Label* rowLabel) {
    if (!rowLabel) return;
    rowLabel->setVisible(!locked);
    for (int direction = Up; direction <= Left; ++direction) {
        if (labelForDirection(direction) != rowLabel) continue;
        if (engine::Sprite* icon = lockIconForDirection(direction)) icon->setVisible(locked);
    }
}

void GameScene::multiColourNode(engine::Node* node, float period) {
    if (!node) return;
    // The colours are read now, from the first tile of each row.
    auto tint = [&](int direction) {
        const Row& row = rowForDirection(direction);
        engine::Color3B colour = row.empty() ? engine::Color3B::white() : row.front()->tileColor;
        return engine::tintTo(period, colour);
    };
    node->runAction(engine::repeatForever(engine::sequence(tint(Left), tint(Up), tint(Right), tint(Down))));
}

// --- Tile supply --------------------------------------------------------------------------------

void GameScene::assignTileNumber(GameTile* tile, int request) {
    if (!tile) return;
    engine::Random& random = engine::sharedRandom();
    if (request == kPositiveDraw) {
        tile->setTileNumber(random.uniformInt(1, maxNumber), true);
        return;
    }
    if (request != kNormalDraw) {
        tile->setTileNumber(request, true);
        return;
    }
    int n = random.uniformInt(minNumber, maxNumber);
    while (n == 0)
        n = random.uniformInt(minNumber, maxNumber);
    // Three rolls, always all three and in this order, so a seed deals the same game.
    const int mimicRoll = random.uniformInt(1, 100);
    const int stuckRoll = random.uniformInt(1, 100);
    const int starRoll = random.uniformInt(1, 100);
    if (starRoll <= starChance) {
        tile->setStar(true);
    } else if (mimicRoll <= mimicChance) {
        tile->setMimic(true);
    } else if (stuckRoll <= stuckChance) {
        tile->setStuck(true);
    } else {
        tile->setTileNumber(n, true);
    }
}

void GameScene::changeCenterTileValues() {
    GameTile* reused = centreTile;
    centreTile = nextTile;
    nextTile = thirdTile;
    thirdTile = reused;
    centreTile->setLocalZOrder(kCentreTileZ);
    nextTile->setLocalZOrder(kQueueTileZ);
    thirdTile->setLocalZOrder(kQueueTileZ);

    placedStar = reused->isStar;
    placedMimic = reused->isMimic;
    placedStuck = reused->isStuck;
    placedNumber = reused->tileNumber;

    reused->setMimic(false);
    reused->setStuck(false);
    reused->setStar(false);
    // After three draws without a positive number the next one is always positive.
    if (nonPositiveRun < -2) {
        assignTileNumber(reused, kPositiveDraw);
        nonPositiveRun = 0;
    } else {
        assignTileNumber(reused, kNormalDraw);
    }
    assignTileOutlineSkin();
    if (reused->tileNumber < 1) {
        --nonPositiveRun;
    } else {
        nonPositiveRun = 0;
    }

    // The first special tile of its teaching level explains itself, unless a panel is up.
    if (!tutorialOverlay) {
        int step = -1;
        if (levelIndex == 5 && centreTile->isMimic) step = 32;
        if (levelIndex == 7 && centreTile->isStar) step = 33;
        if (levelIndex == 9 && centreTile->isStuck) step = 34;
        if (step >= 0) {
            tutorialStep = step;
            showTutorialPanel();
        }
    }
}

void GameScene::assignTileOutlineSkin() {
    if (!centreOutline || !centreTile || isDetonatorType()) return;
    const char* skin = "green";
    if (centreTile->isStar) {
        skin = "star";
    } else if (centreTile->isMimic) {
        skin = "mimic";
    } else if (centreTile->isStuck) {
        skin = "lock";
    } else if (centreTile->tileNumber < 0) {
        skin = "red";
    }
    centreOutline->setSkin(skin);
}

void GameScene::assignRandomTile() {
    if (allRowsLocked()) return;
    engine::Random& random = engine::sharedRandom();
    int direction = random.uniformInt(0, 3);
    while (isDirectionLocked(direction))
        direction = random.uniformInt(0, 3);
    assignTile(rowForDirection(direction), labelForDirection(direction), direction);
}

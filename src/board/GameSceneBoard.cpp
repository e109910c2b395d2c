// The board: rows and their lock state, the queue of three tiles and how it is dealt.

#include <algorithm>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/core/Random.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "rules/BoardState.h"
#include "rules/Move.h"
#include "rules/TileSupply.h"
#include "tile/GameTile.h"

bool GameScene::isDirectionLocked(int direction) const {
    return board.isLocked(direction);
}

int GameScene::unlockedRowCount() const {
    return board.unlockedRowCount();
}

bool GameScene::allRowsLocked() const {
    return board.allRowsLocked();
}

// Changes the rules' lock flag alone: the row's label, lock icon and tiles stay as they are until
// showUILock or drawBoard runs. The direction indexes board.locked, so a value outside Up..Left is
// dropped before the write and leaves no trace entry.
void GameScene::setDirectionLocked(int direction, bool locked) {
    if (direction < Up || direction > Left) return;
    board.locked[static_cast<size_t>(direction)] = locked;
    traceBoardSet();
}

void GameScene::showRowSum(int direction, int sum) {
    showRowText(view_.labelForDirection(direction), std::to_string(sum) + "/11");
}

// Sets the text of a row label, then rescales it if it is a side label. The top and bottom labels
// return early with their scale untouched.
void GameScene::showRowText(engine::Label* label, const std::string& text) {
    if (!label) return;
    label->setString(text);
    if (label != view_.labelLeft && label != view_.labelRight) return;
    // The side labels have little room: a minus sign makes them smaller, and a sum of two digits
    // is fitted between the label's outer edge (its anchor) and the centre tile. Every text they
    // show is fitted, so a short one after a long one grows back.
    float scale = !text.empty() && text[0] == '-' ? 0.8f * view_.rowLabelScale : view_.rowLabelScale;
    // Half the centre tile's width as drawn: the tile width is taken from blankScale to
    // centreScale. With a width of 100, blankScale 0.5 and centreScale 0.6 this gives 60. A
    // blankScale of zero would divide by zero, so it counts as no width.
    float centreHalf =
        view_.blankScale > 0.0f ? 0.5f * view_.centreScale / view_.blankScale * view_.tileSize.width : 0.0f;
    // A visible outline can be wider than the tile, and then the text has to stop at the outline.
    if (view_.centreOutline && view_.centreOutline->isVisible())
        centreHalf = std::max(centreHalf, 0.5f * view_.centreOutline->getBoundingBox().size.width);
    const float gap = 0.15f * view_.tileSize.width;
    // Free width from the label's anchor inwards to the centre, less the gap. With a right label
    // at x 500, the centre at 300, a half width of 60 and a gap of 15, the room is 125.
    const float room = label == view_.labelRight
                           ? label->getPositionX() - (view_.centrePos.x + centreHalf) - gap
                           : (view_.centrePos.x - centreHalf) - label->getPositionX() - gap;
    const float width = label->getContentSize().width;
    // A text 200 wide at scale 1 in a room of 125 gets 0.625. Without positive room the scale
    // stays as chosen, since the division would give zero or a negative scale.
    if (room > 0.0f && width * scale > room) scale = room / width;
    label->setScale(scale);
}

// Label and lock icon take turns: one hides as the other shows. The row is found by comparing
// label pointers, so a label that belongs to no row is only shown or hidden itself.
void GameScene::showUILock(bool locked, engine::Label* rowLabel) {
    if (!rowLabel) return;
    rowLabel->setVisible(!locked);
    for (int direction = Up; direction <= Left; ++direction) {
        if (view_.labelForDirection(direction) != rowLabel) continue;
        if (engine::Sprite* icon = view_.lockIconForDirection(direction)) icon->setVisible(locked);
    }
}

void GameScene::multiColourNode(engine::Node* node, float period) {
    if (!node) return;
    // The colours are read now, from the first tile of each row.
    auto tint = [&](int direction) {
        const Row& row = view_.rowForDirection(direction);
        engine::Color3B colour = row.empty() ? engine::Color3B::white() : row.front()->tileColor;
        return engine::tintTo(period, colour);
    };
    // One round takes four periods, so 0.4 seconds at a period of 0.1. The action never ends by
    // itself.
    node->runAction(engine::repeatForever(engine::sequence(tint(Left), tint(Up), tint(Right), tint(Down))));
}

// --- Tile supply --------------------------------------------------------------------------------

void GameScene::showTileContent(GameTile* tile, const rules::Tile& content, bool withEffect) {
    if (!tile) return;
    if (content.star) {
        tile->setStar(true);
    } else if (content.mimic) {
        tile->setMimic(true);
    } else if (content.stuck) {
        tile->setStuck(true);
    } else {
        // The star flag is not cleared in this branch; drawBoard and changeCenterTileValues clear
        // it before they ask for the new content.
        tile->setStuck(false);
        tile->setMimic(false);
        tile->setTileNumber(content.number, withEffect);
    }
}

void GameScene::showQueueTile(GameTile* tile, const rules::Tile& content) {
    showTileContent(tile, content, true);
}

// Moves the queue up by rotating the three tile pointers, so no tile is created: the old centre
// tile becomes the third and takes the newly dealt content. All three tiles must exist.
void GameScene::changeCenterTileValues() {
    GameTile* reused = view_.centreTile;
    view_.centreTile = view_.nextTile;
    view_.nextTile = view_.thirdTile;
    view_.thirdTile = reused;
    view_.centreTile->setLocalZOrder(kCentreTileZ);
    view_.nextTile->setLocalZOrder(kQueueTileZ);
    view_.thirdTile->setLocalZOrder(kQueueTileZ);

    if (board.move.next == rules::MoveStep::Advance) {
        runMoveStep(rules::MoveStep::Advance);
    } else {
        // Outside a move: the board's own tests deal the queue on its own.
        traceInput(RulesInput::Kind::Advance);
        rules::advanceQueue(board, engine::sharedRandom());
    }
    // The reused tile still carries the look it had as the centre, which has to go before the new
    // content is shown.
    reused->setMimic(false);
    reused->setStuck(false);
    reused->setStar(false);
    // Read after the advance, when the last queue place holds the new tile.
    showQueueTile(reused, board.queue[2]);
    assignTileOutlineSkin();

    // Told last, when the board, the tiles and the outline already agree on the new centre.
    tutorial.centreTileArrived(board.centre(), levelIndex);
}

void GameScene::assignTileOutlineSkin() {
    if (!view_.centreOutline || !view_.centreTile || isDetonatorType()) return;
    // What the next swipe places, as the board holds it.
    const rules::Tile& centre = board.centre();
    // Special kinds win over the number's sign, in the order showTileContent uses. A plain -3
    // gives red, while zero and above stay green.
    const char* skin = "green";
    if (centre.star) {
        skin = "star";
    } else if (centre.mimic) {
        skin = "mimic";
    } else if (centre.stuck) {
        skin = "lock";
    } else if (centre.number < 0) {
        skin = "red";
    }
    view_.centreOutline->setSkin(skin);
}

void GameScene::drawBoard() {
    for (int direction = Up; direction <= Left; ++direction) {
        const bool locked = board.isLocked(direction);
        Row& row = view_.rowForDirection(direction);
        for (size_t slot = 0; slot < row.size() && slot < rules::kRowCapacity; ++slot) {
            GameTile* tile = row[slot];
            // Under a panel's cover the tile is drawn as it will show when uncovered.
            const bool covered = tile->blankOverlay && tile->blankOverlay->isVisible();
            if (covered) tile->hideWithBlank(false);
            // A picture, not a placement: no place sound or haptic.
            const bool effects = tile->placeEffects;
            tile->placeEffects = false;
            // Back to an empty tile first, because showTileContent sets the new kind without
            // clearing every other one.
            tile->setStar(false);
            tile->setMimic(false);
            tile->setStuck(false);
            tile->setTileNumber(0, false);
            showTileContent(tile, board.row(direction)[slot], false);
            // Comes after the content, so that the lock is applied to the finished look.
            if (locked) tile->showLock();
            tile->placeEffects = effects;
            if (covered) tile->hideWithBlank(true);
        }
        showRowSum(direction, rules::rowSum(board.row(direction)));
        showUILock(locked, view_.labelForDirection(direction));
    }
    reboundMoveMade();
    // Same order as board.queue: index 0 is the centre, 2 the last to come.
    GameTile* queue[3] = {view_.centreTile, view_.nextTile, view_.thirdTile};
    for (size_t i = 0; i < 3; ++i) {
        if (!queue[i]) continue;
        queue[i]->setStar(false);
        queue[i]->setMimic(false);
        queue[i]->setStuck(false);
        showTileContent(queue[i], board.queue[i], false);
    }
    assignTileOutlineSkin();
    updateProgressLabel();
    if (isPanicType()) timers.showTimeLeft();
}

void GameScene::assignRandomTile() {
    const int direction = rules::randomOpenDirection(board, engine::sharedRandom());
    // A negative direction means no row was drawn, and the centre tile stays where it is.
    if (direction < 0) return;
    assignTile(view_.rowForDirection(direction), view_.labelForDirection(direction), direction);
}

// The board view's lookups by direction.

#include "board/BoardView.h"

#include "rules/Direction.h"
#include "tile/GameTile.h"

using enum rules::Direction;

BoardView::Row& BoardView::rowForDirection(int direction) {
    // The const overload does the choosing, so both share one switch. Casting const away is sound
    // because this overload runs on a non-const view.
    return const_cast<Row&>(static_cast<const BoardView&>(*this).rowForDirection(direction));
}

const BoardView::Row& BoardView::rowForDirection(int direction) const {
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

engine::Label* BoardView::labelForDirection(int direction) const {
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

engine::Sprite* BoardView::lockIconForDirection(int direction) const {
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

int BoardView::directionOfRow(const Row& row) const {
    // Rows are told apart by address, not contents: a copy of rowUp gives -1 even though it holds
    // the same tiles.
    if (&row == &rowUp) return Up;
    if (&row == &rowRight) return Right;
    if (&row == &rowDown) return Down;
    if (&row == &rowLeft) return Left;
    return -1;
}

int BoardView::occupiedCount(const Row& row) {
    int count = 0;
    // Each tile counts once however many of the conditions hold. Entries are dereferenced
    // unchecked, so a row must hold no null; buildBoard skips a tile that could not be made
    // instead of pushing null.
    for (const GameTile* tile : row)
        count += (tile->tileNumber != 0 || tile->isStuck || tile->isMimic) ? 1 : 0;
    return count;
}

#pragma once
// What one slot (or one queue place) holds: a number, or a stuck, mimic or star tile.
//
// The setters keep the tile's own invariants: a special tile has number 0, and a number is only
// taken by a tile with no special flag (a stuck tile that is given a number stays 0). Clearing a
// flag leaves the number alone, so the order of calls matters exactly as on the board.

#include <cstdint>

namespace rules {

struct Tile {
    int8_t number = 0;
    bool stuck = false;
    bool mimic = false;
    bool star = false;

    static constexpr Tile ofNumber(int n) {
        Tile t;
        t.setNumber(n);
        return t;
    }
    static constexpr Tile ofStar() {
        Tile t;
        t.setStar(true);
        return t;
    }
    static constexpr Tile ofMimic() {
        Tile t;
        t.setMimic(true);
        return t;
    }
    static constexpr Tile ofStuck() {
        Tile t;
        t.setStuck(true);
        return t;
    }

    /// Counts towards a full row: a number, a stuck tile or a mimic.
    constexpr bool occupied() const { return number != 0 || stuck || mimic; }
    /// A placement may land here.
    constexpr bool isFree() const { return number == 0 && !stuck && !mimic; }
    constexpr bool isSpecial() const { return stuck || mimic || star; }

    /// 0 or anything outside -9..9 empties the number; a special tile keeps 0.
    constexpr void setNumber(int n) {
        if (n == 0 || n < -9 || n > 9) {
            number = 0;
            return;
        }
        if (!stuck && !mimic && !star) number = static_cast<int8_t>(n);
    }
    constexpr void setStar(bool on) {
        star = on;
        if (on) number = 0;
    }
    constexpr void setMimic(bool on) {
        mimic = on;
        if (on) number = 0;
    }
    constexpr void setStuck(bool on) {
        stuck = on;
        if (on) number = 0;
    }

    friend constexpr bool operator==(const Tile&, const Tile&) = default;
};

} // namespace rules

#pragma once
// How the game's picture sits on a surface of another shape, shared by every front end that
// draws (the window, the page, the phone library) and by the simulator, so the frame the game
// lays itself out in, the bars and the way a touch finds its point are the same everywhere.

#include <algorithm>
#include <cmath>

#include "engine/core/Types.h"

namespace engine {

/// The largest box of the game's aspect that fits a surface, centred: the picture is scaled,
/// never stretched, and the rest of the surface is a bar.
struct Letterbox {
    float scale = 1.0f;
    float offsetX = 0.0f, offsetY = 0.0f; // from the surface's top-left corner
    float width = 0.0f, height = 0.0f;    // the picture's box on the surface

    static Letterbox fit(Size game, float surfaceWidth, float surfaceHeight) {
        Letterbox box;
        if (game.width <= 0 || game.height <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return box;
        box.scale = std::min(surfaceWidth / game.width, surfaceHeight / game.height);
        box.width = game.width * box.scale;
        box.height = game.height * box.scale;
        box.offsetX = (surfaceWidth - box.width) * 0.5f;
        box.offsetY = (surfaceHeight - box.height) * 0.5f;
        return box;
    }
    /// Game points (origin bottom left, y up) for surface coordinates (origin top left, y down).
    Vec2 toGame(Vec2 surface, Size game) const {
        if (scale <= 0) return surface;
        return {(surface.x - offsetX) / scale, game.height - (surface.y - offsetY) / scale};
    }
    Vec2 toSurface(Vec2 point, Size game) const {
        return {offsetX + point.x * scale, offsetY + (game.height - point.y) * scale};
    }
};

/// The frame the game lays itself out in for a surface of that size. The game has layouts for
/// portrait shapes only, from tall phones down to 4:3 tablets: a landscape surface gets a 9:16
/// phone frame of its full height, a portrait one squarer than 4:3 a 3:4 frame of its full
/// height, both centred between bars; every other surface is the frame itself.
inline Size portraitFrame(Size surface) {
    if (surface.width <= 0 || surface.height <= 0) return surface;
    constexpr float kPhoneWidthPerHeight = 9.0f / 16.0f;
    constexpr float kTabletWidthPerHeight = 3.0f / 4.0f;
    constexpr float kSquarestPortrait = 1.3f; // height / width where the 4:3 layouts begin
    float widthPerHeight = 0.0f;
    if (surface.width > surface.height)
        widthPerHeight = kPhoneWidthPerHeight;
    else if (surface.height / surface.width < kSquarestPortrait)
        widthPerHeight = kTabletWidthPerHeight;
    if (widthPerHeight == 0.0f) return surface;
    return Size(std::max(1.0f, std::round(surface.height * widthPerHeight)), surface.height);
}

} // namespace engine

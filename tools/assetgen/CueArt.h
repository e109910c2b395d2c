#pragma once
// The shapes of the colour-blind cue: one per row colour, and a plus and a minus for the centre
// tile's sign. The sprite sheet (row labels) and the tile atlas (tile corners) draw the same art.

#include "tools/assetgen/Canvas.h"

namespace assetgen {

enum class CueShape { circle, triangle, square, diamond, plus, minus };

/// A shape filled in `fill` with a white rim and a soft shadow, on a square canvas of `size`.
Canvas cueArt(CueShape shape, int size, Rgba fill);

/// The cue's names: "Circle", "Triangle", ... as in "tile.cueCircle" and "cueCircle.png".
const char* cueName(CueShape shape);

} // namespace assetgen

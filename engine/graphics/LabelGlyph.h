#pragma once
// One glyph as the label layout sees it, whichever kind of font it came from. Units are points;
// offsets are measured from the pen position on the line's top edge (y grows downward here,
// the label flips it when it places the quad).

namespace engine {

class Texture;

struct LabelGlyph {
    float advance = 0.0f; // pen movement after this glyph
    float offsetX = 0.0f; // left edge of the bitmap, right of the pen
    float offsetY = 0.0f; // top edge of the bitmap, below the line's top
    float width = 0.0f;   // bitmap size; zero for blanks such as the space
    float height = 0.0f;
    const Texture* texture = nullptr; // null: nothing to draw (blank, or the page failed to load)
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f; // texture rectangle, v from the top
};

} // namespace engine

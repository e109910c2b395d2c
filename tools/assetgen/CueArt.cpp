/*
 * Draws the small marks of the colour-blind cue and gives the names they go by. cueArt paints in
 * layers on a transparent square canvas: white copies of the shape for the rim, the filled shape
 * on top, and last the drop shadow, which is derived from everything drawn so far. drawShape keeps
 * the proportions of each shape relative to one box size, so rim and fill match.
 */
#include "tools/assetgen/CueArt.h"

#include <vector>

namespace assetgen {
namespace {

// Draws the shape into a box of side s centred on (cx, cy).
void drawShape(Canvas& c, CueShape shape, float cx, float cy, float s, Rgba colour) {
    const float h = 0.5f * s;
    switch (shape) {
    case CueShape::circle:
        c.fillCircle(cx, cy, 0.46f * s, colour);
        break;
    case CueShape::triangle:
        c.fillPolygon({{cx, cy - h}, {cx + h, cy + 0.42f * s}, {cx - h, cy + 0.42f * s}}, colour);
        break;
    case CueShape::square:
        c.fillRoundedRect(cx - 0.42f * s, cy - 0.42f * s, 0.84f * s, 0.84f * s, 0.08f * s, colour);
        break;
    case CueShape::diamond:
        c.fillPolygon({{cx, cy - h}, {cx + h, cy}, {cx, cy + h}, {cx - h, cy}}, colour);
        break;
    case CueShape::plus:
        c.fillRoundedRect(cx - h, cy - 0.16f * s, s, 0.32f * s, 0.08f * s, colour);
        c.fillRoundedRect(cx - 0.16f * s, cy - h, 0.32f * s, s, 0.08f * s, colour);
        break;
    case CueShape::minus:
        c.fillRoundedRect(cx - h, cy - 0.16f * s, s, 0.32f * s, 0.08f * s, colour);
        break;
    }
}

} // namespace

Canvas cueArt(CueShape shape, int size, Rgba fill) {
    Canvas c(size, size);
    const float centre = static_cast<float>(size) / 2.0f;
    // Room for the rim and the shadow round the shape.
    const float s = static_cast<float>(size) * 0.7f;
    // With size 100 the box is 70 and the rim 6, so a diamond reaches 35 + 6 = 41 pixels from the
    // centre, and 9 remain on each side for the shadow.
    const float rim = static_cast<float>(size) * 0.06f;
    // The rim: the shape drawn a little fatter in white beneath, in every direction.
    for (float dx = -rim; dx <= rim + 0.01f; dx += rim / 2)
        for (float dy = -rim; dy <= rim + 0.01f; dy += rim / 2)
            if (dx * dx + dy * dy <= rim * rim * 1.05f)
                drawShape(c, shape, centre + dx, centre + dy, s, kWhite);
    drawShape(c, shape, centre, centre, s, fill);
    c.addDropShadow(0, static_cast<float>(size) * 0.03f, static_cast<float>(size) * 0.03f,
                    Rgba{0, 0, 0, 100});
    return c;
}

const char* cueName(CueShape shape) {
    switch (shape) {
    case CueShape::circle:
        return "Circle";
    case CueShape::triangle:
        return "Triangle";
    case CueShape::square:
        return "Square";
    case CueShape::diamond:
        return "Diamond";
    case CueShape::plus:
        return "Plus";
    case CueShape::minus:
        return "Minus";
    }
    // Reached only for a value outside the enumerators, which the switch lets through.
    return "Circle";
}

} // namespace assetgen

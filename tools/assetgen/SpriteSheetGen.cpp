// The sprite sheet "sprites.plist" / "sprites.png": every sprite frame the game names, drawn by
// code. Tiles, tabs and icons are white so the game can tint them; badges and score tags carry
// their own colours. The background images all share the size of "bg11.png", because the scenes
// lay the moving background out from that one image.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/CueArt.h"
#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/ShelfPacker.h"

namespace assetgen {
namespace {

constexpr float kPi = 3.14159265358979f;
// The width and height limits handed to shelfPack. They bound the packing but are not the size of
// the written sheet, which is cropped afterwards to what the frames use. Raising a limit changes
// where frames may land, and a set of frames that does not fit makes generateSprites fail.
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasMaxHeight = 4096;
// The same padding must go to shelfPack and to usedWidth, or the crop would not match the layout.
constexpr int kPadding = 2;
// Symbols are drawn into a box of 0.8 times this, 102.4 pixels, which leaves 12.8 pixels on each
// side for rims and shadows.
constexpr int kIconSize = 128;
constexpr int kBackgroundSize = 128; // "bg11.png" and every goal-type background
constexpr int kSquareSize = 160;     // "tabSquare.png"; the tabs share its height

// The lip is grey rather than white so it stays darker than the face under a multiplying tint:
// 214/255 keeps it at about 84% of the face's brightness.
constexpr Rgba kLip{214, 214, 214, 255};

// A finished frame and its key in the plist. Position in the vector matters: entry i belongs to
// box i throughout packing, copying and writing.
struct FrameArt {
    std::string name;
    Canvas canvas;
};

// Blends each channel, alpha included, from a at t = 0 to b at t = 1. The subtraction is done in
// int, so a falling channel works as well as a rising one. Going from 191 to 255 at 0.84 gives
// 244.76, rounded to 245. Keep t within 0..1 so the result still fits a byte.
Rgba mix(Rgba a, Rgba b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

Rgba darker(Rgba c, float factor) {
    return {static_cast<uint8_t>(c.r * factor), static_cast<uint8_t>(c.g * factor),
            static_cast<uint8_t>(c.b * factor), c.a};
}

// Builds the outline about the origin, turns it by rotationDeg, then moves it to (cx, cy). The
// loop stops one step short of the full circle, so the first point is not repeated. As y grows
// downwards, a positive rotation turns clockwise on the sheet.
std::vector<Point> ellipse(float cx, float cy, float rx, float ry, float rotationDeg = 0, int steps = 64) {
    std::vector<Point> points;
    const float rot = rotationDeg * kPi / 180.0f;
    for (int i = 0; i < steps; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
        const float x = rx * std::cos(a), y = ry * std::sin(a);
        points.push_back(
            {cx + x * std::cos(rot) - y * std::sin(rot), cy + x * std::sin(rot) + y * std::cos(rot)});
    }
    return points;
}

// Alternates outer and inner corners, 180 / tips degrees apart: five tips give ten points, 36
// degrees apart. Even indexes are tips, and the default of -90 degrees puts the first one straight
// up because y grows downwards.
std::vector<Point> starPoints(float cx, float cy, float outer, float inner, int tips,
                              float rotationDeg = -90) {
    std::vector<Point> points;
    for (int i = 0; i < tips * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        const float a =
            (rotationDeg + 180.0f * static_cast<float>(i) / static_cast<float>(tips)) * kPi / 180.0f;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

// ---------------------------------------------------------------------------------------------
// Tiles, tabs and panels

// A raised tile: the face over a darker lip along the bottom edge.
Canvas raisedTile(int w, int h, float radius, Rgba face, Rgba lip) {
    Canvas c(w, h);
    // Scales with the tile: a 160-pixel tab gets 11 pixels (11.2 rounded) and a 256-pixel panel
    // gets 18.
    const float lipHeight = std::round(static_cast<float>(h) * 0.07f);
    // The lip shape is drawn at full height first and the shorter face goes on top, so only the
    // bottom strip of lip still shows. At 160 pixels the face is 158 - 11 = 147 high. Swapping the
    // two calls would hide the face.
    c.fillRoundedRect(1, 1, static_cast<float>(w - 2), static_cast<float>(h - 2), radius, lip);
    c.fillRoundedRect(1, 1, static_cast<float>(w - 2), static_cast<float>(h - 2) - lipHeight, radius, face);
    return c;
}

// The soft dark silhouette drawn under a button of the same size.
Canvas buttonShadow(int w, int h, float radius) {
    Canvas c(w, h);
    // Pulls the shape in from the canvas edge to leave the blur some room, and the corner radius
    // shrinks with it: 34 becomes 32.
    constexpr float kInset = 4;
    c.fillRoundedRect(kInset, kInset, static_cast<float>(w) - 2 * kInset, static_cast<float>(h) - 2 * kInset,
                      radius - kInset * 0.5f, kBlack);
    c.addDropShadow(0, 0, 6, kBlack);
    // Comes last so the shape and its blur fade together. Fading before the blur was added would
    // leave the blur at its own strength.
    c.multiplyAlpha(0.32f);
    return c;
}

// A radius of half the height turns both ends into half circles: a bar 12 high gets a radius of 6.
Canvas bar(int w, int h, Rgba colour) {
    Canvas c(w, h);
    c.fillRoundedRect(0, 0, static_cast<float>(w), static_cast<float>(h), static_cast<float>(h) / 2, colour);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Symbols: each drawn into a box of side s centred on (cx, cy).

using Symbol = void (*)(Canvas&, float cx, float cy, float s, Rgba c);

// The centre is lowered by 0.03 s because a five-tipped star reaches 0.5 s above its centre but
// only about 0.4 s below it. The shift makes it look centred in the box.
void symbolStar(Canvas& cv, float cx, float cy, float s, Rgba c) {
    cv.fillPolygon(starPoints(cx, cy + 0.03f * s, 0.5f * s, 0.22f * s, 5), c);
}

// Traces the well-known parametric heart curve, which is 32 units wide (x runs from -16 to 16).
// Dividing by 32 in k therefore makes the mark 0.9 s wide.
void symbolHeart(Canvas& cv, float cx, float cy, float s, Rgba c) {
    std::vector<Point> points;
    const float k = 0.9f * s / 32.0f;
    for (int i = 0; i < 96; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / 96.0f;
        const float x = 16 * std::pow(std::sin(t), 3.0f);
        // The leading minus flips the curve for a y axis that grows downwards. y then runs from
        // about -12 at the lobes to 17 at the point, so its middle is 2.5, the amount taken off
        // below to centre the heart vertically.
        const float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
        points.push_back({cx + x * k, cy + (y - 2.5f) * k});
    }
    cv.fillPolygon(points, c);
}

void symbolDiamond(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const std::vector<Point> gem = {{cx - 0.45f * s, cy - 0.13f * s},
                                    {cx - 0.24f * s, cy - 0.38f * s},
                                    {cx + 0.24f * s, cy - 0.38f * s},
                                    {cx + 0.45f * s, cy - 0.13f * s},
                                    {cx, cy + 0.45f * s}};
    cv.fillPolygon(gem, c);
    // The facet lines are a darker shade of the mark's own colour, so they still show when the
    // mark is white and tinted later, or drawn in a pale background shade.
    const Rgba facet = darker(c, 0.72f);
    const float w = 0.035f * s;
    // Ends 0.02 s short of the gem's corners on each side, which helps keep the stroke inside the
    // outline.
    cv.drawLine(cx - 0.43f * s, cy - 0.13f * s, cx + 0.43f * s, cy - 0.13f * s, w, facet);
    cv.drawPolyline(
        {{cx - 0.24f * s, cy - 0.36f * s}, {cx - 0.12f * s, cy - 0.13f * s}, {cx, cy + 0.42f * s}}, w, facet);
    cv.drawPolyline(
        {{cx + 0.24f * s, cy - 0.36f * s}, {cx + 0.12f * s, cy - 0.13f * s}, {cx, cy + 0.42f * s}}, w, facet);
}

void symbolRebound(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const float r = 0.26f * s, w = 0.13f * s, top = cy - 0.06f * s;
    // The path climbs the left side, goes over the top and comes down on the right. Angles from pi
    // to 2 pi give negative sines, which is upwards here.
    std::vector<Point> path = {{cx - r, cy + 0.38f * s}};
    for (int i = 0; i <= 32; ++i) {
        const float a = kPi + kPi * static_cast<float>(i) / 32.0f;
        path.push_back({cx + r * std::cos(a), top + r * std::sin(a)});
    }
    // The shaft stops at 0.1 s, just past the arrowhead's base at 0.06 s, so the two overlap
    // without a seam.
    path.push_back({cx + r, cy + 0.1f * s});
    cv.drawPolyline(path, w, c);
    cv.fillPolygon({{cx + r - 0.19f * s, cy + 0.06f * s},
                    {cx + r + 0.19f * s, cy + 0.06f * s},
                    {cx + r, cy + 0.42f * s}},
                   c);
}

void symbolCrosshair(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const float w = 0.09f * s;
    cv.strokeCircle(cx, cy, 0.36f * s, w, c);
    cv.fillCircle(cx, cy, 0.09f * s, c);
    // Each hair runs from 0.2 s to 0.48 s from the centre. It crosses the ring at 0.36 s and
    // starts clear of the dot, which ends at 0.09 s.
    cv.drawLine(cx, cy - 0.48f * s, cx, cy - 0.2f * s, w, c);
    cv.drawLine(cx, cy + 0.2f * s, cx, cy + 0.48f * s, w, c);
    cv.drawLine(cx - 0.48f * s, cy, cx - 0.2f * s, cy, w, c);
    cv.drawLine(cx + 0.2f * s, cy, cx + 0.48f * s, cy, w, c);
}

void symbolBomb(Canvas& cv, float cx, float cy, float s, Rgba c) {
    // The body sits left of and below the centre, leaving the upper right of the box for the cap,
    // fuse and spark.
    const float bx = cx - 0.06f * s, by = cy + 0.1f * s, r = 0.33f * s;
    cv.fillCircle(bx, by, r, c);
    // The cap, turned to face the fuse.
    const float capX = bx + 0.22f * s, capY = by - 0.22f * s, a = -45 * kPi / 180, hw = 0.1f * s,
                hh = 0.08f * s;
    // Turns an offset given in the cap's own axes by -45 degrees about the cap's centre, so the
    // cap leans towards the upper right. The centre lies about 0.31 s from the body's, inside its
    // 0.33 s radius, so cap and body join.
    auto corner = [&](float x, float y) {
        return Point{capX + x * std::cos(a) - y * std::sin(a), capY + x * std::sin(a) + y * std::cos(a)};
    };
    cv.fillPolygon({corner(-hw, -hh), corner(hw, -hh), corner(hw, hh), corner(-hw, hh)}, c);
    std::vector<Point> fuse;
    // t moves the fuse right and up in a straight line while the sine adds a bulge that is zero at
    // both ends. The last point lands at about (capX + 0.23 s, capY - 0.15 s).
    for (int i = 0; i <= 16; ++i) {
        const float t = static_cast<float>(i) / 16.0f;
        fuse.push_back({capX + 0.05f * s + t * 0.18f * s,
                        capY - 0.05f * s - std::sin(t * kPi) * 0.08f * s - t * 0.1f * s});
    }
    cv.drawPolyline(fuse, 0.05f * s, c);
    // The spark is placed from the last fuse point, so it follows when the curve is changed. The
    // fuse must be filled in before this line.
    cv.fillPolygon(starPoints(fuse.back().x + 0.02f * s, fuse.back().y - 0.02f * s, 0.13f * s, 0.05f * s, 8),
                   c);
}

void symbolStopwatch(Canvas& cv, float cx, float cy, float s, Rgba c) {
    // The dial is lowered by 0.07 s to make room for the button. Its ring then peaks at -0.3 s,
    // exactly where the stem drawn below ends, so a change to one needs a change to the other.
    const float ox = cx, oy = cy + 0.07f * s, w = 0.085f * s;
    cv.strokeCircle(ox, oy, 0.37f * s, w, c);
    cv.fillRoundedRect(cx - 0.09f * s, cy - 0.47f * s, 0.18f * s, 0.1f * s, 0.03f * s, c);
    cv.drawLine(cx, cy - 0.4f * s, cx, cy - 0.3f * s, 0.07f * s, c);
    cv.drawLine(ox, oy, ox, oy - 0.22f * s, 0.07f * s, c);
    cv.drawLine(ox, oy, ox + 0.15f * s, oy + 0.08f * s, 0.07f * s, c);
    cv.fillCircle(ox, oy, 0.06f * s, c);
}

void symbolCompactor(Canvas& cv, float cx, float cy, float s, Rgba c) {
    // The bar is 0.055 s thick on each side of the centre and the arrow tips stop at 0.11 s,
    // leaving a gap of 0.055 s. Each arrow's shaft runs slightly into its head so they read as one
    // piece.
    cv.fillRoundedRect(cx - 0.44f * s, cy - 0.055f * s, 0.88f * s, 0.11f * s, 0.05f * s, c);
    const float w = 0.13f * s;
    cv.drawLine(cx, cy - 0.47f * s, cx, cy - 0.3f * s, w, c);
    cv.fillPolygon({{cx - 0.22f * s, cy - 0.32f * s}, {cx + 0.22f * s, cy - 0.32f * s}, {cx, cy - 0.11f * s}},
                   c);
    cv.drawLine(cx, cy + 0.47f * s, cx, cy + 0.3f * s, w, c);
    cv.fillPolygon({{cx - 0.22f * s, cy + 0.32f * s}, {cx + 0.22f * s, cy + 0.32f * s}, {cx, cy + 0.11f * s}},
                   c);
}

void symbolSparkle(Canvas& cv, float cx, float cy, float s, Rgba c) {
    // The large star is moved down and left so the small one fits in the upper right corner.
    cv.fillPolygon(starPoints(cx - 0.07f * s, cy + 0.07f * s, 0.42f * s, 0.1f * s, 4), c);
    cv.fillPolygon(starPoints(cx + 0.3f * s, cy - 0.3f * s, 0.17f * s, 0.05f * s, 4), c);
}

void symbolTrophy(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const float top = cy - 0.4f * s;
    // Starts with the two rim corners, left then right. The loop then goes from the right corner
    // through the bottom to the left one, so the outline runs in a single direction and does not
    // cross itself.
    std::vector<Point> bowl = {{cx - 0.3f * s, top}, {cx + 0.3f * s, top}};
    for (int i = 0; i <= 24; ++i) {
        const float a = kPi * static_cast<float>(i) / 24.0f;
        bowl.push_back({cx + 0.3f * s * std::cos(a), top + 0.44f * s * std::sin(a)});
    }
    cv.fillPolygon(bowl, c);
    // The handles are half circles that open towards the cup: 90 to 270 degrees bulges left, -90
    // to 90 bulges right.
    cv.drawArc(cx - 0.3f * s, top + 0.13f * s, 0.12f * s, 90, 270, 0.065f * s, c);
    cv.drawArc(cx + 0.3f * s, top + 0.13f * s, 0.12f * s, -90, 90, 0.065f * s, c);
    // Starts inside the bowl, whose lowest point is 0.04 s below the centre, and ends 0.01 s
    // inside the base, so no gaps show between the three parts.
    cv.fillRect(cx - 0.055f * s, cy + 0.0f * s, 0.11f * s, 0.26f * s, c);
    cv.fillRoundedRect(cx - 0.24f * s, cy + 0.25f * s, 0.48f * s, 0.13f * s, 0.03f * s, c);
}

void symbolPodium(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const float bottom = cy + 0.42f * s, w = 0.27f * s, gap = 0.035f * s, r = 0.035f * s;
    // Three blocks and two gaps take 3 w + 2 gap, so half of that to the left of cx centres the
    // group. The blocks share the bottom line and differ only in height, the middle one being
    // tallest.
    const float left = cx - 1.5f * w - gap;
    cv.fillRoundedRect(left, bottom - 0.42f * s, w, 0.42f * s, r, c);
    cv.fillRoundedRect(left + w + gap, bottom - 0.62f * s, w, 0.62f * s, r, c);
    cv.fillRoundedRect(left + 2 * (w + gap), bottom - 0.3f * s, w, 0.3f * s, r, c);
    cv.fillPolygon(starPoints(cx, cy - 0.35f * s, 0.13f * s, 0.055f * s, 5), c);
}

void symbolMusic(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const float w = 0.075f * s;
    // The heads are tilted by -20 degrees, which raises their right ends. Each stem stands 0.125 s
    // to the right of its head's centre, still within the head, so the two join.
    cv.fillPolygon(ellipse(cx - 0.24f * s, cy + 0.28f * s, 0.14f * s, 0.1f * s, -20), c);
    cv.fillPolygon(ellipse(cx + 0.2f * s, cy + 0.2f * s, 0.14f * s, 0.1f * s, -20), c);
    cv.drawLine(cx - 0.115f * s, cy + 0.25f * s, cx - 0.115f * s, cy - 0.3f * s, w, c);
    cv.drawLine(cx + 0.325f * s, cy + 0.17f * s, cx + 0.325f * s, cy - 0.38f * s, w, c);
    cv.fillPolygon({{cx - 0.15f * s, cy - 0.3f * s},
                    {cx + 0.36f * s, cy - 0.44f * s},
                    {cx + 0.36f * s, cy - 0.3f * s},
                    {cx - 0.15f * s, cy - 0.16f * s}},
                   c);
}

void symbolSpeaker(Canvas& cv, float cx, float cy, float s, Rgba c) {
    cv.fillPolygon({{cx - 0.44f * s, cy - 0.13f * s},
                    {cx - 0.26f * s, cy - 0.13f * s},
                    {cx - 0.04f * s, cy - 0.36f * s},
                    {cx - 0.04f * s, cy + 0.36f * s},
                    {cx - 0.26f * s, cy + 0.13f * s},
                    {cx - 0.44f * s, cy + 0.13f * s}},
                   c);
    // Both waves are centred on the cone's mouth, so they stay concentric. Angle 0 points right,
    // and the spans lie evenly above and below it.
    cv.drawArc(cx - 0.04f * s, cy, 0.2f * s, -45, 45, 0.075f * s, c);
    cv.drawArc(cx - 0.04f * s, cy, 0.36f * s, -48, 48, 0.075f * s, c);
}

void symbolVibration(Canvas& cv, float cx, float cy, float s, Rgba c) {
    cv.strokeRoundedRect(cx - 0.17f * s, cy - 0.37f * s, 0.34f * s, 0.74f * s, 0.08f * s, 0.075f * s, c);
    cv.fillCircle(cx, cy + 0.26f * s, 0.04f * s, c);
    const float w = 0.055f * s;
    // Runs for -1 and 1 only and mirrors the zigzag about cx. On the left it swings between -0.28
    // s and -0.38 s, on the right between the same distances with a plus sign.
    for (int side = -1; side <= 1; side += 2) {
        const float x0 = cx + side * 0.28f * s, x1 = cx + side * 0.38f * s;
        cv.drawPolyline({{x0, cy - 0.22f * s},
                         {x1, cy - 0.11f * s},
                         {x0, cy},
                         {x1, cy + 0.11f * s},
                         {x0, cy + 0.22f * s}},
                        w, c);
    }
}

void symbolBackArrow(Canvas& cv, float cx, float cy, float s, Rgba c) {
    cv.drawLine(cx + 0.38f * s, cy, cx - 0.1f * s, cy, 0.17f * s, c);
    const std::vector<Point> head = {
        {cx - 0.4f * s, cy}, {cx - 0.04f * s, cy - 0.32f * s}, {cx - 0.04f * s, cy + 0.32f * s}};
    cv.fillPolygon(head, c);
    // Stroking the outline fattens the head by half the line width, 0.03 s. The first point is
    // listed again at the end so the third side is stroked too.
    cv.drawPolyline({head[0], head[1], head[2], head[0]}, 0.06f * s, c);
}

// Mirror image of symbolTriangleRight, used for the opposite paging arrow. Change the numbers in
// both so the pair keeps matching.
void symbolTriangleLeft(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const std::vector<Point> t = {
        {cx - 0.3f * s, cy}, {cx + 0.22f * s, cy - 0.36f * s}, {cx + 0.22f * s, cy + 0.36f * s}};
    cv.fillPolygon(t, c);
    cv.drawPolyline({t[0], t[1], t[2], t[0]}, 0.1f * s, c);
}

void symbolTriangleRight(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const std::vector<Point> t = {
        {cx + 0.3f * s, cy}, {cx - 0.22f * s, cy - 0.36f * s}, {cx - 0.22f * s, cy + 0.36f * s}};
    cv.fillPolygon(t, c);
    cv.drawPolyline({t[0], t[1], t[2], t[0]}, 0.1f * s, c);
}

void symbolPadlock(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const float w = 0.1f * s, r = 0.2f * s, arcY = cy - 0.15f * s;
    // Angles from 180 to 360 degrees pass through 270, which is the top because y grows downwards.
    // The legs then run down to cy, 0.05 s into the body, so the shackle meets it without a gap.
    cv.drawArc(cx, arcY, r, 180, 360, w, c);
    cv.drawLine(cx - r, arcY, cx - r, cy, w, c);
    cv.drawLine(cx + r, arcY, cx + r, cy, w, c);
    cv.fillRoundedRect(cx - 0.33f * s, cy - 0.05f * s, 0.66f * s, 0.48f * s, 0.08f * s, c);
    // The keyhole is painted in a darker shade instead of being cut out, so it takes the same tint
    // as the rest of the padlock.
    const Rgba hole = darker(c, 0.6f);
    cv.fillCircle(cx, cy + 0.14f * s, 0.065f * s, hole);
    cv.fillRoundedRect(cx - 0.03f * s, cy + 0.15f * s, 0.06f * s, 0.15f * s, 0.02f * s, hole);
}

// The colour-blind cue's option: three of the row shapes.
void symbolShapes(Canvas& cv, float cx, float cy, float s, Rgba c) {
    cv.fillCircle(cx - 0.22f * s, cy - 0.2f * s, 0.2f * s, c);
    cv.fillPolygon({{cx + 0.22f * s, cy - 0.42f * s}, {cx + 0.44f * s, cy - 0.02f * s}, {cx, cy - 0.02f * s}},
                   c);
    cv.fillRoundedRect(cx - 0.18f * s, cy + 0.06f * s, 0.36f * s, 0.36f * s, 0.04f * s, c);
}

void symbolMinMax(Canvas& cv, float cx, float cy, float s, Rgba c) {
    // The two triangles are mirror images about cy with 0.16 s between their bases. The strokes
    // take 0.03 s from each side, leaving a visible gap of 0.1 s.
    const std::vector<Point> up = {
        {cx, cy - 0.44f * s}, {cx + 0.3f * s, cy - 0.08f * s}, {cx - 0.3f * s, cy - 0.08f * s}};
    const std::vector<Point> down = {
        {cx - 0.3f * s, cy + 0.08f * s}, {cx + 0.3f * s, cy + 0.08f * s}, {cx, cy + 0.44f * s}};
    cv.fillPolygon(up, c);
    cv.drawPolyline({up[0], up[1], up[2], up[0]}, 0.06f * s, c);
    cv.fillPolygon(down, c);
    cv.drawPolyline({down[0], down[1], down[2], down[0]}, 0.06f * s, c);
}

void symbolTick(Canvas& cv, float cx, float cy, float s, Rgba c) {
    cv.drawPolyline(
        {{cx - 0.32f * s, cy + 0.02f * s}, {cx - 0.1f * s, cy + 0.25f * s}, {cx + 0.34f * s, cy - 0.27f * s}},
        0.15f * s, c);
}

void symbolCross(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const float d = 0.28f * s, w = 0.15f * s;
    cv.drawLine(cx - d, cy - d, cx + d, cy + d, w, c);
    cv.drawLine(cx - d, cy + d, cx + d, cy - d, w, c);
}

void symbolCalendar(Canvas& cv, float cx, float cy, float s, Rgba c) {
    const float x = cx - 0.4f * s, y = cy - 0.32f * s, w = 0.8f * s, h = 0.72f * s;
    cv.strokeRoundedRect(x, y, w, h, 0.09f * s, 0.07f * s, c);
    cv.fillRoundedRect(x, y, w, 0.2f * s, 0.09f * s, c);
    // Squares off the header's lower half. The strip above is rounded on all four corners, and
    // without this rectangle its bottom corners would curve away inside the frame.
    cv.fillRect(x, y + 0.1f * s, w, 0.1f * s, c);
    cv.drawLine(cx - 0.2f * s, y - 0.1f * s, cx - 0.2f * s, y + 0.06f * s, 0.075f * s, c);
    cv.drawLine(cx + 0.2f * s, y - 0.1f * s, cx + 0.2f * s, y + 0.06f * s, 0.075f * s, c);
    // Nine day cells. Columns start at -0.26 s, -0.07 s and 0.12 s and are 0.14 s wide, so the
    // last ends at 0.26 s and the block is centred. The last row ends 0.62 s below y, inside the
    // frame's 0.72 s.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            cv.fillRoundedRect(cx - 0.26f * s + static_cast<float>(col) * 0.19f * s,
                               y + 0.27f * s + static_cast<float>(row) * 0.13f * s, 0.14f * s, 0.09f * s,
                               0.02f * s, c);
}

void symbolStudio(Canvas& cv, float cx, float cy, float s, Rgba c) {
    // Four tiles of a board, one still to come.
    const float t = 0.36f * s, g = 0.08f * s, r = 0.07f * s;
    // Two tiles and a gap make 0.8 s, so the corner lies 0.4 s up and left of the centre.
    const float x0 = cx - t - g / 2, y0 = cy - t - g / 2;
    cv.fillRoundedRect(x0, y0, t, t, r, c);
    cv.fillRoundedRect(x0 + t + g, y0, t, t, r, c);
    cv.fillRoundedRect(x0, y0 + t + g, t, t, r, c);
    cv.strokeRoundedRect(x0 + t + g, y0 + t + g, t, t, r, 0.05f * s, c);
}

void symbolGear(Canvas& cv, float cx, float cy, float s, Rgba c) {
    std::vector<Point> teeth;
    constexpr int kTeeth = 8;
    // Four points per tooth, 32 in all: the first two of each four lie on the outer radius and the
    // next two on the inner one, which gives flat tops and flat valleys. The gear is solid;
    // engineLogo paints the hub over it.
    for (int i = 0; i < kTeeth * 4; ++i) {
        const float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / (kTeeth * 4);
        const float r = (i % 4 == 0 || i % 4 == 1) ? 0.48f * s : 0.38f * s;
        teeth.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    cv.fillPolygon(teeth, c);
}

// ---------------------------------------------------------------------------------------------
// Frames

Canvas icon(Symbol symbol, bool withShadow, Rgba colour = kWhite) {
    Canvas c(kIconSize, kIconSize);
    const float centre = kIconSize / 2.0f;
    symbol(c, centre, centre, kIconSize * 0.8f, colour);
    // Has to follow the symbol, because the shadow is cast from what the canvas already holds.
    if (withShadow) c.addDropShadow(3, 4, 4, Rgba{0, 0, 0, 120});
    return c;
}

// A score tag: a coloured mark with a white rim and a soft shadow.
Canvas scoreTag(Symbol symbol, Rgba colour) {
    Canvas c(kIconSize, kIconSize);
    const float centre = kIconSize / 2.0f, s = kIconSize * 0.8f;
    // Despite its name this holds the coloured mark, not the white border. It is kept apart so it
    // can go on top once the white copies are down.
    Canvas rim(kIconSize, kIconSize);
    symbol(rim, centre, centre, s * 1.0f, colour);
    // The rim: the same mark drawn fatter in white beneath.
    for (float dx = -5; dx <= 5; dx += 2.5f)
        for (float dy = -5; dy <= 5; dy += 2.5f)
            if (dx * dx + dy * dy <= 26) {
                // Stamps the white mark at offsets of 2.5 pixels. The limit of 26 keeps (5, 0),
                // whose square is 25, and drops (5, 2.5), at 31.25, so 13 of the 25 grid points
                // remain and the rim is roughly round and 5 pixels wide. The step of 2.5 is exact
                // in binary, so both loops do reach 5.
                Canvas spread(kIconSize, kIconSize);
                symbol(spread, centre + dx, centre + dy, s, kWhite);
                c.draw(spread, 0, 0);
            }
    c.draw(rim, 0, 0);
    c.addDropShadow(2, 3, 4, Rgba{0, 0, 0, 110});
    return c;
}

Canvas smiley() {
    Canvas c(kIconSize, kIconSize);
    const float m = kIconSize / 2.0f, s = kIconSize * 0.8f;
    const Rgba ink{70, 45, 0, 255};
    // White disc first, yellow disc over it. The radii differ by 0.05 s, about 5 pixels, the same
    // rim width as on the tags from scoreTag.
    c.fillCircle(m, m, 0.5f * s, kWhite);
    c.fillCircle(m, m, 0.45f * s, Rgba{253, 214, 20, 255});
    c.fillPolygon(ellipse(m - 0.15f * s, m - 0.12f * s, 0.055f * s, 0.085f * s), ink);
    c.fillPolygon(ellipse(m + 0.15f * s, m - 0.12f * s, 0.055f * s, 0.085f * s), ink);
    // From 25 to 155 degrees passes through 90, which points down here, so the mouth curves as a
    // smile.
    c.drawArc(m, m + 0.0f * s, 0.25f * s, 25, 155, 0.07f * s, ink);
    c.addDropShadow(2, 3, 4, Rgba{0, 0, 0, 110});
    return c;
}

Canvas completeBadge() {
    constexpr int kSize = 64;
    Canvas c(kSize, kSize);
    const float m = kSize / 2.0f;
    // Raised by one pixel: the disc covers rows 4 to 58 of 64, leaving a little more room below
    // for the shadow, which falls downwards.
    c.fillCircle(m, m - 1, 27, kWhite);
    c.fillCircle(m, m - 1, 23, Rgba{46, 196, 64, 255});
    symbolTick(c, m, m, 34, kWhite);
    c.addDropShadow(1, 2, 3, Rgba{0, 0, 0, 110});
    return c;
}

// An outline with an empty middle, on the same canvas size as "tabSquare.png", so it can stand in
// a square tab's place without changing the layout.
Canvas lockedOutline() {
    Canvas c(kSquareSize, kSquareSize);
    c.strokeRoundedRect(3, 3, kSquareSize - 6.0f, kSquareSize - 6.0f, 32, 9, kWhite);
    return c;
}

Canvas backgroundTile(Rgba ground, Symbol symbol, Rgba mark, const char* text = nullptr) {
    Canvas c(kBackgroundSize, kBackgroundSize);
    const float size = static_cast<float>(kBackgroundSize);
    // The 6-pixel margin is part of the image, so tiles laid edge to edge show 12 pixels between
    // them. The "bg11.png" drawing in drawAllFrames repeats these numbers and should be changed
    // along with them.
    c.fillRoundedRect(6, 6, size - 12, size - 12, 22, ground);
    if (text) c.drawTextCentered(text, size / 2, size / 2, 62, mark);
    if (symbol) symbol(c, size / 2, size / 2, size * 0.6f, mark);
    return c;
}

// The daily-training button: a tall card in its own colours with a calendar on it.
Canvas dailyCard() {
    // "dailyButtonShadow.png" repeats this size and the corner radius of 46 as plain numbers, so
    // they need to change together.
    constexpr int kW = 400, kH = 560;
    Canvas c(kW, kH);
    const Rgba top{200, 116, 253, 255}, bottom{109, 120, 254, 255};
    c.fillRoundedRect(1, 1, kW - 2, kH - 2, 46, darker(bottom, 0.8f));
    // The face is 36 pixels shorter than the lip shape beneath it, which leaves the darker strip
    // at the bottom. It takes two colours, where the lip has one.
    c.fillRoundedRect(1, 1, kW - 2, kH - 2 - 36, 46, top, bottom);
    // Near the top: the caption (three short lines in English) takes the middle of the card.
    symbolCalendar(c, kW / 2.0f, kH * 0.17f, 130, kWhite);
    return c;
}

Canvas splashLogo(bool& ok) {
    constexpr int kW = 1024, kH = 320;
    Canvas c(kW, kH);
    const char* letters[] = {"N", "U", "M", "B", "R", "E", "L"};
    const Rgba colours[] = {{200, 116, 253, 255}, {73, 250, 64, 255}, {255, 162, 0, 255},
                            {253, 221, 3, 255},   {8, 254, 222, 255}, {254, 109, 235, 255},
                            {200, 116, 253, 255}};
    constexpr float kTileW = 128, kTileH = 150, kStep = 138;
    // Centres the row: six steps of 138 plus one tile of 128 make 956, so 34 pixels are left on
    // each side. The 6 is one less than the number of letters.
    const float x0 = (kW - (6 * kStep + kTileW)) / 2;
    for (int i = 0; i < 7; ++i) {
        const float x = x0 + static_cast<float>(i) * kStep;
        // Neighbours sit alternately at 56 and 84. The lower ones end at 234, well inside the
        // 320-pixel canvas, with room for the shadow.
        const float y = 70 + (i % 2 == 0 ? -14.0f : 14.0f);
        Canvas tile = raisedTile(static_cast<int>(kTileW), static_cast<int>(kTileH), 26, colours[i],
                                 darker(colours[i], 0.78f));
        // The draw call stands before "&& ok" so that it runs for every letter even after a
        // failure, while an earlier failure is still remembered. The letter is centred at 70
        // instead of 75, lifting it onto the face and off the lip.
        ok = tile.drawTextCentered(letters[i], kTileW / 2, (kTileH - 10) / 2, 104, kWhite) && ok;
        c.draw(tile, static_cast<int>(x), static_cast<int>(y));
    }
    c.addDropShadow(4, 7, 8, Rgba{0, 0, 0, 90});
    return c;
}

Canvas engineLogo(bool& ok) {
    constexpr int kW = 320, kH = 128;
    Canvas c(kW, kH);
    const Rgba ink{88, 90, 110, 255};
    symbolGear(c, 64, 64, 112, ink);
    // Covers the middle of the solid gear with a pale hub for the text. Its radius of 30 stays
    // inside the gear's valleys, at about 43, so a ring of gear remains.
    c.fillCircle(64, 64, 30, Rgba{245, 245, 250, 255});
    ok = c.drawTextCentered("2D", 64, 64, 30, ink) && ok;
    ok = c.drawTextCentered("ENGINE", 222, 64, 34, ink) && ok;
    return c;
}

// One row feeds three frames: "survival" yields "MODEICONsurvival.png", "UIMODEICONsurvival.png"
// and "bgSurvival.png". Changing a name renames all three, so whatever looks the frames up must
// follow.
struct Mode {
    const char* name;
    Symbol symbol;
    Rgba colour;
};

// Modes in goal-type order 0..8, with the goal-type colours.
const Mode kModes[] = {
    {"scoreAttack", symbolStar, {191, 120, 237, 255}},    {"survival", symbolHeart, {128, 87, 235, 255}},
    {"perfection", symbolDiamond, {252, 220, 3, 255}},    {"rebound", symbolRebound, {247, 106, 224, 255}},
    {"selector", symbolCrosshair, {57, 251, 194, 255}},   {"detonator", symbolBomb, {247, 106, 45, 255}},
    {"compactor", symbolCompactor, {197, 197, 197, 255}}, {"clearance", symbolSparkle, {72, 242, 63, 255}},
    {"panic", symbolStopwatch, {249, 158, 0, 255}},
};

// Shifts the first character from the lowercase to the uppercase range, so the name has to begin
// with a lowercase ASCII letter; anything else would turn into a different character. An empty
// name comes back empty.
std::string capitalised(const char* name) {
    std::string s = name;
    if (!s.empty()) s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Builds the frames in memory and writes nothing. ok is only ever cleared, by text that could not
// be drawn, so the caller must set it to true first and check it afterwards.
std::vector<FrameArt> drawAllFrames(bool& ok) {
    std::vector<FrameArt> frames;
    // Takes the canvas by value and moves it into the list, so a freshly drawn image is handed on
    // without copying its pixels.
    auto add = [&](const std::string& name, Canvas canvas) { frames.push_back({name, std::move(canvas)}); };

    // Tiles and tabs: white faces for tinting, one height so tabs and squares line up.
    add("tabSquare.png", raisedTile(kSquareSize, kSquareSize, 34, kWhite, kLip));
    // Each shadow repeats the width, height and radius of its tile. If they drift apart, the
    // silhouette no longer lines up with the button above it.
    add("tabSquareShadow.png", buttonShadow(kSquareSize, kSquareSize, 34));
    add("tabRectangle.png", raisedTile(416, kSquareSize, 34, kWhite, kLip));
    add("tabRectangleShadow.png", buttonShadow(416, kSquareSize, 34));
    add("tabRectangleLong.png", raisedTile(640, kSquareSize, 34, kWhite, kLip));
    add("tabRectangleSmall.png", raisedTile(224, kSquareSize, 34, kWhite, kLip));
    add("tabRectangleUnderline.png", bar(380, 12, Rgba{255, 255, 255, 210}));
    add("tabModeInfoWhiteTall.png", raisedTile(640, 256, 46, kWhite, kLip));
    add("tabTuteInfoWhite.png", raisedTile(640, 200, 46, kWhite, kLip));
    add("tabTuteInfoLine.png", bar(560, 8, Rgba{255, 255, 255, 220}));
    add("levelSelectEmpty.png", lockedOutline());
    add("levelCompleteBadge.png", completeBadge());

    add("dailyButton.png", dailyCard());
    add("dailyButtonShadow.png", buttonShadow(400, 560, 46));
    add("dailyButtonLine.png", bar(340, 10, Rgba{255, 255, 255, 230}));

    // Mode icons: the panel's with a shadow beside the shadowed titles, the HUD's plain.
    for (const Mode& mode : kModes) {
        add(std::string("MODEICON") + mode.name + ".png", icon(mode.symbol, true));
        add(std::string("UIMODEICON") + mode.name + ".png", icon(mode.symbol, false));
    }

    add("achievementsIcon.png", icon(symbolTrophy, false));
    add("leaderboardIcon.png", icon(symbolPodium, false));
    add("musicIcon.png", icon(symbolMusic, false));
    add("sfxIcon.png", icon(symbolSpeaker, false));
    add("vibrationIcon.png", icon(symbolVibration, false));
    add("backArrow.png", icon(symbolBackArrow, false));
    add("pageLeftArrow.png", icon(symbolTriangleLeft, false));
    add("pageRightArrow.png", icon(symbolTriangleRight, false));
    add("lockOut.png", icon(symbolPadlock, false));
    add("minMax.png", icon(symbolMinMax, false));
    add("colourCueIcon.png", icon(symbolShapes, false));
    // The colour-blind cue beside each row's label, the same shapes as on the row's tiles.
    for (CueShape shape : {CueShape::circle, CueShape::triangle, CueShape::square, CueShape::diamond,
                           CueShape::plus, CueShape::minus})
        add(std::string("cue") + cueName(shape) + ".png", cueArt(shape, 96, Rgba{52, 56, 74, 255}));

    add("scoreTick.png", scoreTag(symbolTick, Rgba{46, 196, 64, 255}));
    add("scoreCross.png", scoreTag(symbolCross, Rgba{235, 64, 52, 255}));
    add("scoreSmiley.png", smiley());

    add("splashLogo.png", splashLogo(ok));
    add("creditsStudioLogo.png", icon(symbolStudio, false));
    add("creditsEngineLogo.png", engineLogo(ok));

    // Backgrounds: pale tiles that drift behind everything, all the size of "bg11.png".
    const Rgba paper{255, 255, 255, 255};
    // Drawn here instead of through backgroundTile so that the result of drawing its label counts
    // towards ok.
    Canvas bg11(kBackgroundSize, kBackgroundSize);
    bg11.fillRoundedRect(6, 6, kBackgroundSize - 12.0f, kBackgroundSize - 12.0f, 22,
                         Rgba{234, 234, 244, 255});
    ok = bg11.drawTextCentered("11", kBackgroundSize / 2.0f, kBackgroundSize / 2.0f, 62,
                               Rgba{216, 216, 234, 255}) &&
         ok;
    add("bg11.png", std::move(bg11));
    // Both shades are the mode's colour moved towards white, the ground further than the mark, so
    // the mark stays faintly visible. For "survival" the red channel of 128 becomes 235 in the
    // ground and 207 in the mark.
    for (const Mode& mode : kModes)
        add("bg" + capitalised(mode.name) + ".png",
            backgroundTile(mix(mode.colour, paper, 0.84f), mode.symbol, mix(mode.colour, paper, 0.62f)));
    const Rgba training{200, 116, 253, 255};
    add("bgBrainTraining.png",
        backgroundTile(mix(training, paper, 0.84f), symbolCalendar, mix(training, paper, 0.62f)));
    return frames;
}

// Works through the text one character at a time into a new string, so the ampersands it adds are
// not escaped again. Apostrophes pass unchanged, which is valid in element text.
std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(ch);
        }
    }
    return out;
}

// Needs one box per frame in the same order, already placed by shelfPack, and the width and height
// of the sheet as written. Returns false after a message when the file cannot be opened or written
// in full.
bool writePlist(const std::string& path, const std::vector<FrameArt>& frames,
                const std::vector<PackBox>& boxes, int width, int height, const std::string& textureName) {
    // Binary mode keeps the line ends as plain newlines on every platform, so the output is the
    // same wherever the tool runs.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\">\n"
           "    <dict>\n"
           "        <key>frames</key>\n"
           "        <dict>\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const int w = frames[i].canvas.width(), h = frames[i].canvas.height();
        // Position comes from the box, size from the canvas. Frames are stored upright and
        // untrimmed, hence the zero offset, "rotated" as false and a source size equal to the
        // frame size. A 128-pixel icon at (10, 20) is written as {{10,20},{128,128}}.
        out << "            <key>" << xmlEscape(frames[i].name) << "</key>\n"
            << "            <dict>\n"
            << "                <key>frame</key>\n"
            << "                <string>{{" << boxes[i].x << "," << boxes[i].y << "},{" << w << "," << h
            << "}}</string>\n"
            << "                <key>offset</key>\n"
            << "                <string>{0,0}</string>\n"
            << "                <key>rotated</key>\n"
            << "                <false/>\n"
            << "                <key>sourceColorRect</key>\n"
            << "                <string>{{0,0},{" << w << "," << h << "}}</string>\n"
            << "                <key>sourceSize</key>\n"
            << "                <string>{" << w << "," << h << "}</string>\n"
            << "            </dict>\n";
    }
    // The format number tells the reader which layout of keys to expect, so it has to agree with
    // the per-frame keys written above.
    out << "        </dict>\n"
           "        <key>metadata</key>\n"
           "        <dict>\n"
           "            <key>format</key>\n"
           "            <integer>2</integer>\n"
           "            <key>realTextureFileName</key>\n"
           "            <string>"
        << textureName
        << "</string>\n"
           "            <key>size</key>\n"
           "            <string>{"
        << width << "," << height
        << "}</string>\n"
           "            <key>textureFileName</key>\n"
           "            <string>"
        << textureName
        << "</string>\n"
           "        </dict>\n"
           "    </dict>\n"
           "</plist>\n";
    // Closed by hand before the check, because buffered data may only reach the disk here. Left to
    // the destructor, a full disk would go unnoticed.
    out.close();
    if (!out) {
        std::fprintf(stderr, "assetgen: failed writing %s\n", path.c_str());
        return false;
    }
    return true;
}

// Draws all frames, packs them, copies them onto one sheet and writes the image and its plist.
// Each stage returns false with nothing written if it fails, up to the point where the files
// themselves are saved.
bool generateSprites(const std::string& outDir) {
    // Checked before any drawing, so a missing font is reported by its path instead of as the
    // vaguer text failure below.
    if (!Font::defaultBold()) {
        std::fprintf(stderr, "assetgen: sprites need the font %s\n", kDefaultFontPath);
        return false;
    }
    bool ok = true;
    std::vector<FrameArt> frames = drawAllFrames(ok);
    if (!ok) {
        std::fprintf(stderr, "assetgen: could not draw the sprite text\n");
        return false;
    }
    // Sizes go in and shelfPack fills in the positions. The order must stay that of frames, since
    // both the copy loop and writePlist pair them by index.
    std::vector<PackBox> boxes;
    boxes.reserve(frames.size());
    for (const auto& f : frames)
        boxes.push_back({f.canvas.width(), f.canvas.height()});
    int usedHeight = 0;
    if (!shelfPack(boxes, kAtlasWidth, kAtlasMaxHeight, kPadding, usedHeight)) {
        std::fprintf(stderr, "assetgen: the sprite frames do not fit a %dx%d sheet\n", kAtlasWidth,
                     kAtlasMaxHeight);
        return false;
    }
    // Cropped to what the frames take: frames keep their places, and the sheet's texels (decoded
    // and in the driver) are only the rows and columns that hold something.
    const int width = usedWidth(boxes, kPadding), height = usedHeight;
    // Uses the cropped size, and the same two numbers go into the plist, so the size recorded
    // there matches the image.
    Canvas atlas(width, height);
    for (size_t i = 0; i < frames.size(); ++i)
        atlas.copy(frames[i].canvas, boxes[i].x, boxes[i].y);
    const std::string folder = outDir + "/common/";
    // The plist is written only once the image has been saved, so a failed image leaves the plist
    // untouched. std::ofstream creates no folders, so "common" must exist under outDir by then.
    return writePng(folder + "sprites.png", atlas) &&
           writePlist(folder + "sprites.plist", frames, boxes, width, height, "sprites.png");
}

// Constructed during static initialisation, which ties the name "sprites" to generateSprites
// without a call from elsewhere. The object file has to be linked in for that to happen; in a
// static library, a linker may drop it if nothing refers to it.
const Registrar reg("sprites", &generateSprites);

} // namespace
} // namespace assetgen

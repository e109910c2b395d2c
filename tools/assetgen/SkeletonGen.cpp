// Every skeleton file the game names, with every skin and animation it asks for, plus the
// shared atlas "spine.atlas" and its texture "spine.pvr.ccz" (a PNG stream under that name; the
// engine's texture cache decodes it). All land in the "json" search folder.
//
// Art is drawn white where the skins tint it (tile bases, blanks, button discs), so one region
// serves every row colour; numbers, icons and the logo carry their own colours. One skeleton
// unit is kPixelsPerUnit texture pixels; a tile is 100 units square.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/skeleton/AtlasFormat.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonWriter.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/CueArt.h"
#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/ShelfPacker.h"

namespace assetgen {
namespace {

using engine::skeleton::AnimationData;
using engine::skeleton::AtlasData;
using engine::skeleton::AtlasRegionData;
using engine::skeleton::AttachmentData;
using engine::skeleton::ColorF;
using engine::skeleton::Curve;
using engine::skeleton::Keyframe;
using engine::skeleton::SkeletonData;
using engine::skeleton::SkinData;
using engine::skeleton::TimelineData;
using engine::skeleton::TimelineType;

constexpr float kPi = 3.14159265358979f;
// Canvas sizes are in pixels, but bone positions and attachment offsets are in units. A 200 pixel
// tile canvas comes out 100 units wide through AtlasBuilder::unitSize.
constexpr float kPixelsPerUnit = 2.0f;
constexpr int kAtlasWidth = 2048;
// The limit for packing, not the size of the result: the page is cropped to what the regions take.
constexpr int kAtlasMaxHeight = 4096;
// Empty pixels kept between regions and along the page edge, so that filtered sampling at the rim
// of one region does not pick up its neighbour.
constexpr int kPadding = 2;
constexpr const char* kFolder = "json";
constexpr const char* kAtlasFile = "spine.atlas";
constexpr const char* kTextureFile = "spine.pvr.ccz";

// --- Colours ------------------------------------------------------------------------------------

Rgba rgba(int r, int g, int b, int a = 255) {
    // The casts wrap values outside 0 to 255 without a word, so callers must stay in that range.
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
            static_cast<uint8_t>(a)};
}
ColorF colour(int r, int g, int b, float a = 1.0f) {
    // Channels are given as 0 to 255 but alpha is already a fraction, unlike in rgba: the timer
    // track passes 0.85.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
ColorF darker(ColorF c, float f) {
    // Scales the three channels and leaves alpha alone, so a darkened tint stays as opaque as it
    // was.
    return {c.r * f, c.g * f, c.b * f, c.a};
}
ColorF mixColour(ColorF a, ColorF b, float t) {
    // A t of 0 gives a and 1 gives b; alpha is blended along with the channels.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
const ColorF kWhiteF{1, 1, 1, 1};

// The prefix begins the name of each skin made for the theme: "blue" leads to "blue5" and
// "blueStar", the empty prefix to "5" and "star".
struct Theme {
    const char* prefix; // skin prefix of a row colour; empty for the centre and queue tiles
    ColorF colour;
};

// The four row colours and the neutral slate of the centre tiles.
const Theme kThemes[] = {
    {"", colour(128, 140, 164)},      {"blue", colour(109, 207, 246)},   {"pink", colour(216, 141, 241)},
    {"orange", colour(255, 167, 62)}, {"purple", colour(169, 130, 247)},
};
const ColorF kGold = colour(252, 220, 3);

// The colour-blind cue of each row colour (the slate centre tiles show their sign instead).
const char* rowCueRegion(const std::string& prefix) {
    // The names must match those drawRegions puts together from "tile.cue" and cueName, or
    // SkeletonBuilder::write refuses the skin. Callers have to test for the null that the empty
    // prefix gives.
    if (prefix == "blue") return "tile.cueCircle";
    if (prefix == "pink") return "tile.cueTriangle";
    if (prefix == "orange") return "tile.cueSquare";
    if (prefix == "purple") return "tile.cueDiamond";
    return nullptr;
}
// Where the cue sits on a tile: its top left corner, clear of the number.
constexpr float kCueX = -26, kCueY = 26;

// "star" with no prefix, "blueStar" with one.
std::string compose(const std::string& prefix, const std::string& word) {
    if (prefix.empty()) return word;
    std::string capital = word;
    // Plain ASCII arithmetic, so the word has to begin with a letter from a to z: 's' - 'a' + 'A'
    // is 'S'.
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    return prefix + capital;
}

// --- Atlas --------------------------------------------------------------------------------------

class AtlasBuilder {
public:
    // Takes over the canvas and keeps the images in the order they were added. On a repeated name
    // the first drawing stays, and the run goes on so that further repeats are reported too.
    void add(const std::string& name, Canvas canvas) {
        if (!names_.insert(name).second) {
            // The reader refuses duplicate names, so this would break the whole atlas.
            std::fprintf(stderr, "assetgen: atlas region %s drawn twice\n", name.c_str());
            // Remembered rather than returned, since add has no result; write looks at it first
            // and gives up.
            duplicate_ = true;
            return;
        }
        images_.push_back({name, std::move(canvas)});
    }
    bool has(const std::string& name) const { return names_.count(name) != 0; }
    /// Size of a region in skeleton units.
    void unitSize(const std::string& name, float& w, float& h) const {
        // Walks the images in turn, as the name set holds no sizes.
        for (const auto& image : images_) {
            if (image.name == name) {
                w = static_cast<float>(image.canvas.width()) / kPixelsPerUnit;
                h = static_cast<float>(image.canvas.height()) / kPixelsPerUnit;
                return;
            }
        }
        // An unknown region gets no size here and no message; SkeletonBuilder::write is what
        // reports it, through has.
        w = h = 0;
    }

    // Packs the regions, copies them onto one page and writes the texture, then the atlas text
    // that says where each region lies. The regions have to be complete by then, as the page is
    // made from what has been added so far.
    bool write(const std::string& folder) const {
        if (duplicate_) return false;
        // Runs parallel to images_: shelfPack sorts a list of indices and leaves the boxes in
        // place, so boxes[i] is still the place of images_[i] afterwards.
        std::vector<PackBox> boxes;
        for (const auto& image : images_)
            boxes.push_back({image.canvas.width(), image.canvas.height(), 0, 0});
        int used = 0;
        if (!shelfPack(boxes, kAtlasWidth, kAtlasMaxHeight, kPadding, used)) {
            std::fprintf(stderr, "assetgen: skeleton regions do not fit a %dx%d atlas\n", kAtlasWidth,
                         kAtlasMaxHeight);
            return false;
        }
        // Cropped to what the regions take; each keeps its place.
        const int width = usedWidth(boxes, kPadding), height = used;
        Canvas page(width, height);
        AtlasData atlas;
        atlas.texture = kTextureFile;
        atlas.width = width;
        atlas.height = height;
        for (size_t i = 0; i < images_.size(); ++i) {
            page.copy(images_[i].canvas, boxes[i].x, boxes[i].y);
            // The recorded rectangle is the drawing itself without the padding, so its size agrees
            // with the one unitSize bases attachments on.
            atlas.regions.push_back({images_[i].name, boxes[i].x, boxes[i].y, images_[i].canvas.width(),
                                     images_[i].canvas.height()});
        }
        // The texture goes first: if it fails, no new atlas file is written to describe it.
        if (!writePng(folder + kTextureFile, page)) return false;
        std::ofstream out(folder + kAtlasFile, std::ios::binary);
        out << engine::skeleton::encodeAtlas(atlas);
        // Closing before the test pushes out the buffered text, so a failed flush also counts as a
        // failure.
        out.close();
        if (!out) {
            std::fprintf(stderr, "assetgen: cannot write %s%s\n", folder.c_str(), kAtlasFile);
            return false;
        }
        return true;
    }

private:
    struct Image {
        std::string name;
        Canvas canvas;
    };
    // The order of adding is the order of the regions in the atlas file.
    std::vector<Image> images_;
    // Holds the same names as images_, for the duplicate test and for has.
    std::set<std::string> names_;
    // Once set it stays set, so an atlas with a repeated name cannot be written by this builder.
    bool duplicate_ = false;
};

// --- Skeletons ------------------------------------------------------------------------------------

Keyframe key(float time, float v0, float v1 = 0, Curve curve = Curve::Linear) {
    // What the two values mean depends on the timeline: x and y for scale and translation, degrees
    // for rotation, opacity in the first for SlotAlpha. Since v1 defaults to 0, a scale key must
    // give both: key(0, 1) would flatten the bone to no height.
    Keyframe k;
    k.time = time;
    k.curve = curve;
    k.values[0] = v0;
    k.values[1] = v1;
    return k;
}
Keyframe colourKey(float time, ColorF c) {
    // Fills all four values, alpha included, so a SlotColor key sets the opacity of the slot as
    // well as its tint.
    Keyframe k;
    k.time = time;
    k.values[0] = c.r;
    k.values[1] = c.g;
    k.values[2] = c.b;
    k.values[3] = c.a;
    return k;
}
Keyframe attachmentKey(float time, const std::string& name) {
    // The name is the one an attachment has in the skin, not its atlas region, and an empty name
    // hides the slot. A name cannot be blended with the next one, hence the stepped curve.
    Keyframe k;
    k.time = time;
    k.curve = Curve::Stepped;
    k.attachment = name;
    return k;
}

// Gathers one skeleton in memory and writes it in one go at the end. Bones and slots are known by
// the index that bone and slot return, so a parent bone is made before its children and a slot
// after its bone. The atlas must already hold its regions, because attach reads their sizes from
// it, and it must outlive the builder.
class SkeletonBuilder {
public:
    SkeletonBuilder(std::string name, const AtlasBuilder& atlas) : atlas_(atlas) {
        // The name serves as the file name too, so it carries the ".skel" ending.
        data_.name = std::move(name);
    }

    int bone(const std::string& name, int parent = -1, float x = 0, float y = 0, float rotation = 0) {
        // A parent of -1 marks a bone without one. The position is relative to the parent, in
        // units.
        data_.bones.push_back({name, parent, x, y, rotation, 1, 1});
        return static_cast<int>(data_.bones.size()) - 1;
    }
    int slot(const std::string& name, int bone, const std::string& attachment, ColorF c = kWhiteF) {
        // The attachment here is what the set-up pose shows, looked up by name in the skin; an
        // empty name leaves the slot bare until something sets it.
        data_.slots.push_back({name, bone, c, attachment});
        return static_cast<int>(data_.slots.size()) - 1;
    }
    // The reference points into a vector, and the next call may move the vector's contents. Finish
    // attaching to one skin before asking for another.
    SkinData& skin(const std::string& name) {
        data_.skins.push_back({name, {}});
        return data_.skins.back();
    }
    /// Puts a region in a slot under a name; the size is the region's own unless given.
    void attach(SkinData& skin, int slot, const std::string& name, const std::string& region, float x = 0,
                float y = 0, ColorF c = kWhiteF, float width = -1, float height = -1) {
        AttachmentData a;
        a.slot = slot;
        a.name = name;
        a.region = region;
        a.x = x;
        a.y = y;
        a.color = c;
        // A negative width or height means the region's own size. The 56 pixel fuse is 28 units
        // wide by itself, but writeTimer passes 22 to make it smaller; each side is decided
        // separately.
        float w = 0, h = 0;
        atlas_.unitSize(region, w, h);
        a.width = width >= 0 ? width : w;
        a.height = height >= 0 ? height : h;
        skin.attachments.push_back(std::move(a));
    }
    // As with skin, the reference lasts only until the next animation is added, so the timelines
    // of one animation go in before the next begins.
    AnimationData& animation(const std::string& name, float duration) {
        data_.animations.push_back({name, duration, {}});
        return data_.animations.back();
    }
    static void timeline(AnimationData& animation, TimelineType type, int target,
                         std::vector<Keyframe> keys) {
        // The target is a bone index for the Bone types and a slot index for the Slot types. Both
        // are plain ints, so the compiler does not notice when they are mixed up.
        animation.timelines.push_back({type, target, std::move(keys)});
    }
    /// The first skin is the one a new skeleton wears.
    void moveSkinToFront(const std::string& name) {
        // Keeps the other skins in their order. A name that is not found changes nothing and gives
        // no message, so the call belongs after the skin has been made.
        for (size_t i = 0; i < data_.skins.size(); ++i) {
            if (data_.skins[i].name == name) {
                // Moved out before the erase, which would otherwise destroy it. References
                // returned by skin are no longer good after this.
                SkinData s = std::move(data_.skins[i]);
                data_.skins.erase(data_.skins.begin() + static_cast<long>(i));
                data_.skins.insert(data_.skins.begin(), std::move(s));
                return;
            }
        }
    }

    /// Checks what the reader would refuse (and regions the atlas lacks), then writes the file.
    bool write(const std::string& folder) const {
        const std::string& name = data_.name;
        // Prints and returns false, so a check can report and leave in a single statement.
        auto problem = [&](const std::string& what) {
            std::fprintf(stderr, "assetgen: skeleton %s: %s\n", name.c_str(), what.c_str());
            return false;
        };
        // A missing region would already have been given a size of zero by attach; stopping here
        // keeps such a skin out of the file.
        for (const SkinData& skin : data_.skins) {
            for (const AttachmentData& a : skin.attachments) {
                if (!atlas_.has(a.region))
                    return problem("skin " + skin.name + " names missing region " + a.region);
            }
        }
        for (const AnimationData& animation : data_.animations) {
            for (const TimelineData& timeline : animation.timelines) {
                // Starting from 0 refuses negative times. Equal times pass, and the title logo
                // relies on that: its first letter has two keys at 0. A key past the end of the
                // animation is refused as well.
                float last = 0;
                for (const Keyframe& k : timeline.keys) {
                    if (k.time < last || k.time > animation.duration)
                        return problem("animation " + animation.name + " has keys out of order");
                    last = k.time;
                }
            }
        }
        // All checks come before the file is opened, so a skeleton that fails them leaves an
        // existing file untouched.
        std::ofstream out(folder + name, std::ios::binary);
        out << engine::skeleton::encodeSkeleton(data_);
        out.close();
        if (!out) return problem("cannot write " + folder + name);
        return true;
    }

private:
    // A reference, not a copy: the builders in generateSkeletons share one atlas.
    const AtlasBuilder& atlas_;
    SkeletonData data_;
};

// --- Drawing helpers ------------------------------------------------------------------------------

std::vector<Point> starPoints(float cx, float cy, float outer, float inner, int points = 5) {
    std::vector<Point> p;
    for (int i = 0; i < points * 2; ++i) {
        // Canvas y runs downwards, so -90 degrees is the top. With 5 points the steps are 36
        // degrees: corner 0 lies at -90 on the outer radius, corner 1 at -54 on the inner one, and
        // so on through 10 corners.
        const float a = -kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = (i % 2 == 0) ? outer : inner;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// Clears a disc of a canvas (anti-aliased), for holes in shapes.
void punchCircle(Canvas& c, float cx, float cy, float radius) {
    auto& px = c.pixels();
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            // Measured from the middle of the pixel, hence the half added to both coordinates.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // The share of alpha kept rises over one pixel at the rim. For radius 28 it is 0 at a
            // distance of 27.5, a half at 28 and 1 from 28.5 outwards.
            const float keep = std::clamp(d - radius + 0.5f, 0.0f, 1.0f);
            uint8_t& a = px[(static_cast<size_t>(y) * c.width() + x) * 4 + 3];
            a = static_cast<uint8_t>(std::lround(a * keep));
        }
    }
}

// Keeps a canvas only where a mask is opaque.
void maskWith(Canvas& c, const Canvas& mask) {
    // The mask is read at the same coordinates, so it has to be at least as large as the canvas.
    auto& px = c.pixels();
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            uint8_t& a = px[(static_cast<size_t>(y) * c.width() + x) * 4 + 3];
            // The product is worked out as an int, so it does not overflow a byte: alpha 80 under
            // a mask of 128 gives 10240 / 255, cut to 40. The colour channels stay as they are.
            a = static_cast<uint8_t>(a * mask.pixel(x, y).a / 255);
        }
    }
}

void arrowHead(Canvas& c, float cx, float cy, float radius, float angleDeg, float size, Rgba col) {
    // At the end of a clockwise arc: the tip points along the clockwise tangent.
    const float a = angleDeg * kPi / 180.0f;
    const Point p{cx + radius * std::cos(a), cy + radius * std::sin(a)};
    // With y downwards, growing angles turn clockwise, and this is the direction of that turn. At
    // 0 degrees the point lies right of the centre and the tangent is (0, 1), straight down.
    const Point t{-std::sin(a), std::cos(a)};
    const Point n{std::cos(a), std::sin(a)};
    // The tip lies size pixels ahead and the base spans 1.6 times size across the arc: for the
    // restart icon, 17 ahead and about 27 across.
    c.fillPolygon({{p.x + t.x * size, p.y + t.y * size},
                   {p.x + n.x * size * 0.8f, p.y + n.y * size * 0.8f},
                   {p.x - n.x * size * 0.8f, p.y - n.y * size * 0.8f}},
                  col);
}

// A text picture just big enough for its ink, with a soft shadow.
Canvas textImage(const std::string& text, int pixelSize, Rgba fill, Rgba outline, float outlineWidth,
                 int height, Font* font = nullptr) {
    // Room for the outline plus 12 pixels for the shadow. A logo letter with an outline of 7 gets
    // 19 pixels on either side, which also covers the fraction lost when the measured width is cut
    // to an int.
    const int pad = static_cast<int>(outlineWidth) + 12;
    const int width = static_cast<int>(Canvas::measureText(text, pixelSize, font)) + 2 * pad;
    Canvas c(width, height);
    const float cx = static_cast<float>(width) / 2, cy = static_cast<float>(height) / 2;
    if (outlineWidth > 0) {
        // The outline is the same text stamped 16 times around a circle, 22.5 degrees apart. At a
        // width of 7 the stamps are under 3 pixels from each other, close enough to read as one
        // edge.
        for (int i = 0; i < 16; ++i) {
            const float a = static_cast<float>(i) * kPi / 8;
            c.drawTextCentered(text, cx + outlineWidth * std::cos(a), cy + outlineWidth * std::sin(a),
                               pixelSize, outline, font);
        }
    }
    // Drawn over the stamps, which also cover the middle of the letters.
    c.drawTextCentered(text, cx, cy, pixelSize, fill, font);
    c.addDropShadow(0, 4, 3, rgba(0, 0, 0, 100));
    return c;
}

// --- Region art -------------------------------------------------------------------------------------

// A raised rounded square: a darker lip under a lighter face. White, tinted per skin.
Canvas tileBaseArt(float radius, bool ring) {
    Canvas c(200, 200);
    // The lip ends at y 197 and the face at 189, so 8 pixels of the darker grey show along the
    // bottom. Being grey, it comes out as a darker shade of whatever tint a skin gives.
    c.fillRoundedRect(3, 10, 194, 187, radius, rgba(168, 168, 168));
    c.fillRoundedRect(3, 3, 194, 186, radius, rgba(255, 255, 255), rgba(226, 226, 226));
    if (ring) c.strokeRoundedRect(18, 17, 164, 156, radius * 0.8f, 6, rgba(150, 150, 150));
    return c;
}

Canvas glossArt() {
    Canvas c(164, 60);
    c.fillRoundedRect(2, 2, 160, 56, 28, rgba(255, 255, 255, 64));
    return c;
}

Canvas hatchArt() {
    Canvas stripes(200, 200);
    // Each stripe leans 200 pixels to the right over the height of the canvas. Starting at -200 is
    // what fills the upper left half; starting at 0 would leave it bare.
    for (int i = -200; i < 400; i += 36) {
        stripes.drawLine(static_cast<float>(i), 200, static_cast<float>(i + 200), 0, 12,
                         rgba(255, 255, 255, 80));
    }
    Canvas mask(200, 200);
    // The same rectangle and corner radius as the face of the plain tile, so the stripes stop
    // short of its lip.
    mask.fillRoundedRect(3, 3, 194, 186, 34, kWhite);
    maskWith(stripes, mask);
    return stripes;
}

Canvas ringArt() {
    // 108 units wide against the tile's 100, so the ring surrounds the tile instead of lying on
    // its face.
    Canvas c(216, 216);
    c.strokeRoundedRect(3, 3, 210, 210, 42, 10, kWhite);
    return c;
}

Canvas fuseArt() {
    Canvas c(56, 56);
    c.fillPolygon(starPoints(28, 28, 26, 11, 8), rgba(255, 150, 30));
    c.fillPolygon(starPoints(28, 28, 16, 7, 8), rgba(255, 236, 120));
    c.fillCircle(28, 28, 5, kWhite);
    return c;
}

Canvas starIcon(bool big) {
    Canvas c(140, 140);
    const float outer = big ? 64 : 58, inner = big ? 27 : 24;
    // An upright star reaches 58 pixels above its centre but only about 47 below it, so the centre
    // sits at 74 instead of 70 to make the star look centred.
    auto p = starPoints(70, 74, outer, inner);
    auto closed = p;
    // A polyline does not join its ends by itself, so the first corner is repeated.
    closed.push_back(p.front());
    // The line goes under the fill, which then covers its inner part and leaves a white rim.
    c.drawPolyline(closed, 10, kWhite);
    c.fillPolygon(p, rgba(255, 214, 64));
    c.addDropShadow(0, 4, 3, rgba(0, 0, 0, 90));
    return c;
}

Canvas mimicIcon() {
    Canvas c(140, 140);
    c.strokeRoundedRect(16, 16, 74, 74, 16, 9, kWhite);
    // Drawn after the outlined square, which it partly covers, so the pair reads as a copy in
    // front of its original.
    c.fillRoundedRect(50, 50, 74, 74, 16, kWhite);
    c.fillCircle(75, 84, 7, rgba(70, 74, 90));
    c.fillCircle(99, 84, 7, rgba(70, 74, 90));
    // Angles grow clockwise from the right, so 30 to 150 passes through the bottom and makes a
    // smile.
    c.drawArc(87, 96, 13, 30, 150, 5, rgba(70, 74, 90));
    c.addDropShadow(0, 4, 3, rgba(0, 0, 0, 90));
    return c;
}

Canvas lockIcon(bool open) {
    Canvas c(140, 140);
    const Rgba dark = rgba(70, 74, 90);
    if (open) {
        // Only the left leg is drawn: the arc, centred at 82 with radius 26, has its left end at
        // 56 where the leg starts, and its right end hangs free above the body.
        c.drawArc(82, 44, 26, 180, 350, 13, kWhite);
        c.drawLine(56, 44, 56, 70, 13, kWhite);
    } else {
        // The half circle ends at 70 - 27 = 43 and 70 + 27 = 97, which is where the two legs go
        // down into the body.
        c.drawArc(70, 60, 27, 180, 360, 13, kWhite);
        c.drawLine(43, 60, 43, 72, 13, kWhite);
        c.drawLine(97, 60, 97, 72, 13, kWhite);
    }
    c.fillRoundedRect(26, 64, 88, 62, 12, kWhite);
    c.fillCircle(70, 88, 9, dark);
    c.fillRect(66, 90, 8, 20, dark);
    c.addDropShadow(0, 4, 3, rgba(0, 0, 0, 90));
    return c;
}

Canvas checkIcon(bool perfection) {
    Canvas c(140, 140);
    if (perfection) c.fillPolygon(starPoints(70, 72, 66, 28), rgba(255, 214, 64));
    c.drawPolyline({{32, 74}, {60, 102}, {110, 42}}, perfection ? 16 : 20, kWhite);
    c.addDropShadow(0, 4, 3, rgba(0, 0, 0, 90));
    return c;
}

Canvas numberImage(int n) {
    // A real minus sign: much easier to tell from nothing than a hyphen at tile size.
    Font* font = Font::defaultBold();
    // The hyphen steps in when the bold face has no glyph for the real sign.
    const std::string minus = (font && font->hasGlyph(0x2212)) ? "\u2212" : "-";
    // The sign is put on by hand and the digits come from the positive value; otherwise to_string
    // would add a hyphen of its own.
    const std::string text = (n < 0 ? minus : std::string()) + std::to_string(n < 0 ? -n : n);
    // Negative numbers are set smaller to make room for the sign. The canvas is 136 pixels high in
    // both cases, so the numbers share one vertical centre.
    return textImage(text, n < 0 ? 100 : 116, kWhite, rgba(0, 0, 0, 0), 0, 136);
}

Canvas blankArt(float radius, bool detonator) {
    Canvas c(200, 200);
    // A faint fill, about a third opaque, inside a solid border: the place looks empty but still
    // has the colour of its row.
    c.fillRoundedRect(4, 4, 192, 192, radius, rgba(255, 255, 255, 92));
    c.strokeRoundedRect(4, 4, 192, 192, radius, 9, kWhite);
    if (detonator) c.strokeRoundedRect(20, 20, 160, 160, radius * 0.8f, 4, rgba(255, 255, 255, 200));
    return c;
}

Canvas blankSolidArt() {
    Canvas c(200, 200);
    c.fillRoundedRect(3, 3, 194, 194, 34, rgba(255, 255, 255), rgba(232, 232, 232));
    return c;
}

Canvas reboundArt() {
    Canvas c(132, 132);
    // Two arcs of 130 degrees, half a turn apart, leave gaps of 50 degrees. The arrowhead at the
    // end of each arc takes up about 21 of those, so it stays clear of the tail of the other.
    c.drawArc(66, 66, 42, 200, 330, 11, kWhite);
    arrowHead(c, 66, 66, 42, 330, 16, kWhite);
    c.drawArc(66, 66, 42, 20, 150, 11, kWhite);
    arrowHead(c, 66, 66, 42, 150, 16, kWhite);
    return c;
}

Canvas outlineArt() {
    Canvas c(220, 220);
    c.strokeRoundedRect(4, 4, 212, 212, 42, 11, kWhite);
    return c;
}

Canvas barArt(int w, int h) {
    Canvas c(w, h);
    // A radius of half the height makes fully round ends: 192 by 18 gives a shape 16 high with
    // radius 8.
    c.fillRoundedRect(1, 1, static_cast<float>(w - 2), static_cast<float>(h - 2),
                      static_cast<float>(h - 2) / 2, kWhite);
    return c;
}

Canvas dotArt() {
    Canvas c(30, 30);
    c.fillCircle(15, 15, 12, kWhite);
    return c;
}

Canvas stopwatchArt() {
    Canvas c(120, 130);
    // The dial is centred at y 72 on a canvas whose middle is 65, so it sits 7 pixels low.
    // writePanicTimer places the pivot of the hand 3.5 units down for this reason; move the two
    // together.
    c.strokeCircle(60, 72, 47, 10, kWhite);
    c.fillRoundedRect(48, 4, 24, 16, 4, kWhite);
    c.drawLine(60, 18, 60, 26, 8, kWhite);
    return c;
}

Canvas discArt() {
    Canvas c(200, 200);
    // Built like the tile base, but a radius of 94 on a side of 188 turns both shapes into
    // circles. The lip shows for 7 pixels at the bottom.
    c.fillRoundedRect(6, 10, 188, 188, 94, rgba(168, 168, 168));
    c.fillRoundedRect(6, 3, 188, 188, 94, rgba(255, 255, 255), rgba(226, 226, 226));
    return c;
}

// Draws the face for one name, white on a clear canvas. A name without a branch below gives an
// empty picture and no message, so a new face needs a branch here as well as its entries in
// drawRegions and writePauseButtons.
Canvas buttonIcon(const std::string& what) {
    Canvas c(120, 120);
    const Rgba w = kWhite;
    auto slash = [&] { c.drawLine(24, 98, 98, 22, 10, w); };
    auto note = [&] {
        c.fillCircle(44, 88, 16, w);
        c.drawLine(57, 88, 57, 24, 9, w);
        c.fillPolygon({{57, 22}, {90, 36}, {90, 52}, {57, 40}}, w);
    };
    auto speaker = [&] { c.fillPolygon({{20, 46}, {38, 46}, {60, 26}, {60, 94}, {38, 74}, {20, 74}}, w); };
    auto phone = [&] {
        c.strokeRoundedRect(40, 16, 40, 88, 8, 8, w);
        c.fillRect(52, 90, 16, 5, w);
    };
    if (what == "quit") {
        c.drawLine(32, 32, 88, 88, 18, w);
        c.drawLine(88, 32, 32, 88, 18, w);
    } else if (what == "restart") {
        // The arc leaves a gap of 80 degrees on the right, and the arrowhead at 320 points into
        // it.
        c.drawArc(60, 60, 32, 40, 320, 13, w);
        arrowHead(c, 60, 60, 32, 320, 17, w);
    } else if (what == "next") {
        c.fillPolygon({{38, 22}, {98, 60}, {38, 98}}, w);
    } else if (what == "musicOn") {
        note();
    } else if (what == "musicOff") {
        note();
        // Comes after the note so that the stroke lies across it; the crossed-out phone below
        // follows the same order.
        slash();
    } else if (what == "sfxOn") {
        speaker();
        // From -50 to 50 degrees the arc is centred on the right, the side the speaker opens to.
        c.drawArc(62, 60, 18, -50, 50, 7, w);
        c.drawArc(62, 60, 32, -50, 50, 7, w);
    } else if (what == "sfxOff") {
        speaker();
        c.drawLine(74, 46, 100, 74, 8, w);
        c.drawLine(100, 46, 74, 74, 8, w);
    } else if (what == "vibrateOn") {
        phone();
        c.drawLine(26, 42, 26, 78, 6, w);
        c.drawLine(14, 50, 14, 70, 6, w);
        c.drawLine(94, 42, 94, 78, 6, w);
        c.drawLine(106, 50, 106, 70, 6, w);
    } else if (what == "vibrateOff") {
        phone();
        slash();
    }
    c.addDropShadow(0, 3, 2, rgba(0, 0, 0, 80));
    return c;
}

Canvas gearArt() {
    Canvas c(180, 180);
    std::vector<Point> p;
    const int teeth = 9;
    for (int i = 0; i < teeth; ++i) {
        const float a0 = static_cast<float>(i) * 2 * kPi / teeth;
        const float step = 2 * kPi / teeth;
        // Four corners a tooth, at root, tip, tip and root radius.
        const float radii[4] = {66, 84, 84, 66};
        // Fractions of one tooth's share of the circle, 40 degrees with nine teeth: the flank
        // rises until 7.2, the tip lasts until 20, the far flank ends at 27.2, and the rest up to
        // 40 is the gap.
        const float at[4] = {0.0f, 0.18f, 0.5f, 0.68f};
        for (int k = 0; k < 4; ++k) {
            const float a = a0 + at[k] * step;
            p.push_back({90 + radii[k] * std::cos(a), 90 + radii[k] * std::sin(a)});
        }
    }
    c.fillPolygon(p, kWhite);
    // Before the shadow, because punching clears alpha and would take away any shadow falling
    // inside the hole.
    punchCircle(c, 90, 90, 28);
    c.addDropShadow(0, 3, 2, rgba(0, 0, 0, 80));
    return c;
}

Canvas hourglassFrameArt() {
    Canvas c(124, 204);
    // Both sides meet at (62, 102), the exact middle of the canvas, so the glass can turn over
    // about its own waist.
    c.drawPolyline({{24, 20}, {62, 102}, {24, 184}}, 7, kWhite);
    c.drawPolyline({{100, 20}, {62, 102}, {100, 184}}, 7, kWhite);
    c.fillRoundedRect(4, 4, 116, 18, 6, kWhite);
    c.fillRoundedRect(4, 182, 116, 18, 6, kWhite);
    return c;
}

Canvas sandArt(bool pointingDown) {
    // 36 by 38 units, so the tip or the base lies 19 units from the centre. writeHourglass uses
    // that offset to put the right edge on the bone.
    Canvas c(72, 76);
    if (pointingDown)
        c.fillPolygon({{2, 2}, {70, 2}, {36, 74}}, rgba(240, 196, 92));
    else
        c.fillPolygon({{36, 2}, {70, 74}, {2, 74}}, rgba(240, 196, 92));
    return c;
}

Canvas fingerArt() {
    Canvas c(84, 84);
    c.fillCircle(42, 42, 31, rgba(40, 44, 60, 150));
    c.strokeCircle(42, 42, 31, 5, rgba(255, 255, 255, 230));
    return c;
}

Canvas trailArt() {
    // Points to the right, so an angle of 0 in writeSwipe means a swipe to the right.
    Canvas c(184, 48);
    c.fillRoundedRect(6, 14, 140, 20, 10, rgba(40, 44, 60, 110));
    c.fillPolygon({{136, 4}, {180, 24}, {136, 44}}, rgba(40, 44, 60, 110));
    return c;
}

Canvas rippleArt() {
    Canvas c(132, 132);
    c.strokeCircle(66, 66, 58, 7, rgba(40, 44, 60, 170));
    return c;
}

// --- Skeleton files -----------------------------------------------------------------------------------

// Tile motions all key the same bone properties, so whichever ran last, the next one starts
// from a known pose; "place" returns the tile to its set-up look.
void addTileAnimations(SkeletonBuilder& s, int tileBone, int baseSlot, int labelSlot, int ringSlot) {
    using T = TimelineType;
    {
        AnimationData& a = s.animation("place", 0.25f);
        // Grows a little past full size and settles back to exactly 1, the scale of the set-up
        // pose.
        SkeletonBuilder::timeline(a, T::BoneScale, tileBone,
                                  {key(0, 0.55f, 0.55f), key(0.12f, 1.12f, 1.12f), key(0.25f, 1, 1)});
        SkeletonBuilder::timeline(a, T::BoneRotate, tileBone, {key(0, 0)});
        SkeletonBuilder::timeline(a, T::BoneTranslate, tileBone, {key(0, 0, 0)});
        // "detonate" leaves the base reddish, so the white key is needed when the same tile is
        // placed again. White means the skin's own tint unchanged.
        SkeletonBuilder::timeline(a, T::SlotColor, baseSlot, {colourKey(0, kWhiteF)});
        // Clears a golden label left behind when "completePerfection" is cut short.
        SkeletonBuilder::timeline(a, T::SlotColor, labelSlot, {colourKey(0, kWhiteF)});
    }
    {
        AnimationData& a = s.animation("clear", 0.3f);
        // Ends at no size, so the tile stays invisible until another motion keys the scale.
        SkeletonBuilder::timeline(a, T::BoneScale, tileBone,
                                  {key(0, 1, 1), key(0.08f, 1.15f, 1.15f), key(0.3f, 0, 0)});
        SkeletonBuilder::timeline(a, T::BoneRotate, tileBone, {key(0, 0), key(0.3f, 30)});
        SkeletonBuilder::timeline(a, T::BoneTranslate, tileBone, {key(0, 0, 0)});
    }
    {
        AnimationData& a = s.animation("lock", 0.45f);
        // A shake that dies away, 10 degrees each way, then 8, then 4, and ends upright.
        SkeletonBuilder::timeline(a, T::BoneRotate, tileBone,
                                  {key(0, 0), key(0.06f, 10), key(0.13f, -10), key(0.2f, 8), key(0.27f, -8),
                                   key(0.34f, 4), key(0.45f, 0)});
        SkeletonBuilder::timeline(a, T::BoneScale, tileBone,
                                  {key(0, 1, 1), key(0.1f, 0.92f, 0.92f), key(0.45f, 1, 1)});
        SkeletonBuilder::timeline(a, T::BoneTranslate, tileBone, {key(0, 0, 0)});
    }
    {
        AnimationData& a = s.animation("mimic", 0.3f);
        // The width shrinks to a tenth while the height grows slightly, which looks like a card
        // being turned over.
        SkeletonBuilder::timeline(a, T::BoneScale, tileBone,
                                  {key(0, 1, 1), key(0.15f, 0.1f, 1.05f), key(0.3f, 1, 1)});
        SkeletonBuilder::timeline(a, T::BoneRotate, tileBone, {key(0, 0)});
        SkeletonBuilder::timeline(a, T::BoneTranslate, tileBone, {key(0, 0, 0)});
    }
    {
        AnimationData& a = s.animation("complete", 1.0f);
        // The first and last keys agree for scale and position, so the motion can be repeated
        // without a jump.
        SkeletonBuilder::timeline(a, T::BoneScale, tileBone,
                                  {key(0, 1, 1), key(0.5f, 1.06f, 1.06f), key(1, 1, 1)});
        SkeletonBuilder::timeline(a, T::BoneTranslate, tileBone,
                                  {key(0, 0, 0), key(0.5f, 0, 3), key(1, 0, 0)});
        SkeletonBuilder::timeline(a, T::BoneRotate, tileBone, {key(0, 0)});
    }
    {
        AnimationData& a = s.animation("completePerfection", 0.8f);
        SkeletonBuilder::timeline(a, T::BoneScale, tileBone,
                                  {key(0, 1, 1), key(0.4f, 1.1f, 1.1f), key(0.8f, 1, 1)});
        SkeletonBuilder::timeline(a, T::BoneRotate, tileBone,
                                  {key(0, 0), key(0.2f, 4), key(0.6f, -4), key(0.8f, 0)});
        SkeletonBuilder::timeline(a, T::BoneTranslate, tileBone, {key(0, 0, 0)});
        SkeletonBuilder::timeline(a, T::SlotColor, labelSlot,
                                  {colourKey(0, kWhiteF), colourKey(0.4f, kGold), colourKey(0.8f, kWhiteF)});
        // The ring is seen only with the completePerfection skins, as no other skin attaches one.
        SkeletonBuilder::timeline(a, T::SlotAlpha, ringSlot, {key(0, 1), key(0.4f, 0.45f), key(0.8f, 1)});
    }
    {
        AnimationData& a = s.animation("detonate", 0.5f);
        SkeletonBuilder::timeline(a, T::BoneScale, tileBone,
                                  {key(0, 1, 1), key(0.15f, 1.3f, 1.3f), key(0.5f, 0, 0)});
        SkeletonBuilder::timeline(a, T::BoneRotate, tileBone, {key(0, 0), key(0.5f, -45)});
        SkeletonBuilder::timeline(a, T::BoneTranslate, tileBone, {key(0, 0, 0)});
        // Reaches the fiery colour at 0.15, together with the largest scale, and the last key
        // holds it while the tile shrinks.
        SkeletonBuilder::timeline(a, T::SlotColor, baseSlot,
                                  {colourKey(0, kWhiteF), colourKey(0.15f, colour(255, 90, 50))});
    }
}

// "tile.skel" / "tileDetonator.skel": a base in the row colour, a number or icon on it.
bool writeTile(const AtlasBuilder& atlas, const std::string& folder, bool detonator) {
    SkeletonBuilder s(detonator ? "tileDetonator.skel" : "tile.skel", atlas);
    const int root = s.bone("root");
    // The motions move this bone, not the root, which keeps its set-up pose throughout.
    const int tile = s.bone("tile", root);
    const int base = s.slot("base", tile, "base");
    // The hatch and ring slots name attachments that few skins hold: lockCompactor brings the
    // hatch, the completePerfection skins the ring.
    const int hatch = s.slot("hatch", tile, "hatch");
    const int ring = s.slot("ring", tile, "ring");
    const int gloss = s.slot("gloss", tile, "gloss");
    // A plain tile has no such slot. The -1 is not passed on, because the fuse is attached under
    // the same condition.
    const int fuse = detonator ? s.slot("fuse", tile, "fuse") : -1;
    const int label = s.slot("label", tile, "label");
    // Empty in the set-up pose: the game shows the attachment "cue" only while the cue is on.
    const int cue = s.slot("cue", tile, "");
    const std::string baseRegion = detonator ? "tileDetonator.base" : "tile.base";

    for (const Theme& theme : kThemes) {
        const std::string prefix = theme.prefix;
        for (int n = -9; n <= 9; ++n) {
            if (n == 0) continue;
            // The sign is part of the name: "blue5", "blue-3", and for the centre tiles just "5"
            // or "-3".
            SkinData& skin = s.skin(prefix + std::to_string(n));
            // Negative numbers sit on a clearly darker tile.
            s.attach(skin, base, "base", baseRegion, 0, 0,
                     n < 0 ? darker(theme.colour, 0.58f) : theme.colour);
            s.attach(skin, label, "label", "tile.number" + std::to_string(n), 0, -1);
            const char* cueRegion = rowCueRegion(prefix);
            // The empty prefix has no cue of its own, so centre and queue tiles show the sign of
            // their number.
            if (!cueRegion) cueRegion = n < 0 ? "tile.cueMinus" : "tile.cuePlus";
            s.attach(skin, cue, "cue", cueRegion, kCueX, kCueY);
        }
        struct State {
            const char* word;
            const char* icon;
            ColorF tint;
            bool ring;
        };
        // Pulls the row colour 60 percent of the way to grey, then darkens it to 80 percent. The
        // red of the blue row goes from 109 to about 134 and ends near 107, so the row can still
        // be made out.
        const ColorF lockTint = darker(mixColour(theme.colour, colour(150, 150, 160), 0.6f), 0.8f);
        const State states[] = {
            {"star", "tile.iconStar", theme.colour, false},
            {"mimic", "tile.iconMimic", theme.colour, false},
            {"lock", "tile.iconLock", lockTint, false},
            {"unlock", "tile.iconUnlock", theme.colour, false},
            {"complete", "tile.iconComplete", theme.colour, false},
            {"completePerfection", "tile.iconPerfection", theme.colour, true},
        };
        for (const State& state : states) {
            SkinData& skin = s.skin(compose(prefix, state.word));
            s.attach(skin, base, "base", baseRegion, 0, 0, state.tint);
            // Icons use the same slot and attachment name as the numbers, so changing from a
            // number skin to a state skin swaps one for the other and the label timelines work for
            // both.
            s.attach(skin, label, "label", state.icon, 0, 0);
            if (state.ring) s.attach(skin, ring, "ring", "tile.ring", 0, 0, kGold);
            // State skins of the centre tiles get no cue at all, as they have no number whose sign
            // could be shown.
            if (const char* cueRegion = rowCueRegion(prefix))
                s.attach(skin, cue, "cue", cueRegion, kCueX, kCueY);
        }
    }
    {
        // A stuck tile in compactor games: grey, striped, padlocked, whatever the row.
        SkinData& skin = s.skin("lockCompactor");
        s.attach(skin, base, "base", baseRegion, 0, 0, colour(150, 152, 160));
        s.attach(skin, hatch, "hatch", "tile.hatch", 0, 0);
        s.attach(skin, label, "label", "tile.iconLock", 0, 0);
    }
    {
        // Parts every skin shares.
        SkinData& skin = s.skin("default");
        // The highlight is 82 by 30 units, so at this height it covers the upper half of the face,
        // from 13 to 43 above the centre.
        s.attach(skin, gloss, "gloss", "tile.gloss", 0, 28);
        // 28 units wide, so it spans 22 to 50 in both directions and ends at the tile's upper
        // right corner.
        if (detonator) s.attach(skin, fuse, "fuse", "tile.fuse", 36, 36);
    }
    // After all the skins are made, since a name that does not exist yet would leave the order
    // unchanged.
    s.moveSkinToFront("pink1");
    addTileAnimations(s, tile, base, label, ring);
    return s.write(folder);
}

// "blank.skel" / "blankDetonator.skel": the empty place, and the rebound mark over it.
bool writeBlank(const AtlasBuilder& atlas, const std::string& folder, bool detonator) {
    using T = TimelineType;
    SkeletonBuilder s(detonator ? "blankDetonator.skel" : "blank.skel", atlas);
    const int root = s.bone("root");
    const int tile = s.bone("tile", root);
    // A bone of its own lets the rebound mark turn and shrink while the blank below it keeps
    // still.
    const int mark = s.bone("mark", root);
    const int blank = s.slot("blank", tile, "blank");
    // The slot starts with alpha 0, so the mark is hidden until "off" fades it in.
    const int rebound = s.slot("rebound", mark, "rebound", ColorF{1, 1, 1, 0});
    const int cue = s.slot("cue", tile, "");
    const std::string region = detonator ? "blankDetonator.base" : "blank.base";

    for (const Theme& theme : kThemes) {
        SkinData& skin = s.skin(theme.prefix);
        // The centre and queue tiles show only their numbers: their blank is there (it gives
        // the tile its size) but transparent.
        ColorF tint = theme.colour;
        // The transparency goes into the attachment, not the slot: "hide" and "unhide" drive the
        // slot's alpha and would otherwise bring this blank into view.
        if (std::string(theme.prefix).empty()) tint.a = 0;
        s.attach(skin, blank, "blank", region, 0, 0, tint);
        s.attach(skin, rebound, "rebound", "blank.rebound", 0, 0, darker(theme.colour, 0.7f));
        if (const char* cueRegion = rowCueRegion(theme.prefix))
            s.attach(skin, cue, "cue", cueRegion, kCueX, kCueY);
    }
    {
        // Covers the board while a panel is up, so it is opaque.
        SkinData& skin = s.skin("grey");
        // This skin has no rebound mark and no cue, so nothing but the plain cover is there to
        // see.
        s.attach(skin, blank, "blank", "blank.solid", 0, 0, colour(198, 200, 206));
    }
    s.moveSkinToFront("blue");
    {
        AnimationData& a = s.animation("hide", 0.15f);
        SkeletonBuilder::timeline(a, T::SlotAlpha, blank, {key(0, 1), key(0.15f, 0)});
        // The cue is a slot of its own, so it needs the same fade to disappear together with the
        // blank.
        SkeletonBuilder::timeline(a, T::SlotAlpha, cue, {key(0, 1), key(0.15f, 0)});
        SkeletonBuilder::timeline(a, T::BoneScale, tile, {key(0, 1, 1), key(0.15f, 0.8f, 0.8f)});
    }
    {
        AnimationData& a = s.animation("unhide", 0.25f);
        // Fully opaque at 0.15, before the scale has finished its small overshoot.
        SkeletonBuilder::timeline(a, T::SlotAlpha, blank, {key(0, 0), key(0.15f, 1)});
        SkeletonBuilder::timeline(a, T::SlotAlpha, cue, {key(0, 0), key(0.15f, 1)});
        SkeletonBuilder::timeline(a, T::BoneScale, tile,
                                  {key(0, 0.8f, 0.8f), key(0.18f, 1.05f, 1.05f), key(0.25f, 1, 1)});
    }
    {
        // "off" switches the plain blank off in favour of the rebound mark; "on" back again.
        AnimationData& a = s.animation("off", 0.25f);
        // These keys touch the mark alone; the alpha of the blank and of the cue belongs to "hide"
        // and "unhide".
        SkeletonBuilder::timeline(a, T::SlotAlpha, rebound, {key(0, 0), key(0.25f, 1)});
        SkeletonBuilder::timeline(a, T::BoneRotate, mark, {key(0, 90), key(0.25f, 0)});
        SkeletonBuilder::timeline(a, T::BoneScale, mark, {key(0, 0.5f, 0.5f), key(0.25f, 1, 1)});
    }
    {
        AnimationData& a = s.animation("on", 0.25f);
        SkeletonBuilder::timeline(a, T::SlotAlpha, rebound, {key(0, 1), key(0.25f, 0)});
        // Goes on from 0 to -90 where "off" came from 90 to 0, so the mark turns the same way in
        // both.
        SkeletonBuilder::timeline(a, T::BoneRotate, mark, {key(0, 0), key(0.25f, -90)});
        SkeletonBuilder::timeline(a, T::BoneScale, mark, {key(0, 1, 1), key(0.25f, 0.5f, 0.5f)});
    }
    return s.write(folder);
}

// "outline.skel": the ring round the centre tile that tells what it is.
bool writeOutline(const AtlasBuilder& atlas, const std::string& folder) {
    using T = TimelineType;
    SkeletonBuilder s("outline.skel", atlas);
    const int root = s.bone("root");
    const int ringBone = s.bone("ring", root);
    const int ring = s.slot("ring", ringBone, "ring");
    const std::pair<const char*, ColorF> skins[] = {
        {"green", colour(72, 206, 96)},  {"red", colour(236, 64, 64)},    {"star", colour(250, 204, 40)},
        {"mimic", colour(88, 160, 250)}, {"lock", colour(120, 122, 134)},
    };
    // Every skin uses the one white ring and differs only in its tint.
    for (const auto& [name, tint] : skins)
        s.attach(s.skin(name), ring, "ring", "outline.ring", 0, 0, tint);
    AnimationData& a = s.animation("idle", 1.2f);
    // Scale and alpha end on the values they began with, so the pulse can repeat smoothly.
    SkeletonBuilder::timeline(a, T::BoneScale, ringBone,
                              {key(0, 1, 1), key(0.6f, 1.035f, 1.035f), key(1.2f, 1, 1)});
    SkeletonBuilder::timeline(a, T::SlotAlpha, ring, {key(0, 1), key(0.6f, 0.7f), key(1.2f, 1)});
    return s.write(folder);
}

// "detonatorTimer.skel" / "selectorTimer.skel": a fuse that burns down in exactly 3 s (the
// scene sets the time scale that stretches it to the real timer).
bool writeTimer(const AtlasBuilder& atlas, const std::string& folder, bool detonator) {
    using T = TimelineType;
    SkeletonBuilder s(detonator ? "detonatorTimer.skel" : "selectorTimer.skel", atlas);
    // Half the length of the bar: its art is 192 pixels, which is 96 units. It must change along
    // with the size of timer.bar in drawRegions.
    const float half = 48;
    const int root = s.bone("root");
    // The bone sits at the left end of the bar, and the art is shifted right by half its length.
    // Scaling the bone in x therefore shortens the bar towards the left instead of towards its
    // middle.
    const int fuseBone = s.bone("fuse", root, -half, 0);
    const int markerBone = s.bone("marker", root, half, 0);
    const int track = s.slot("track", root, "track");
    const int fuse = s.slot("fuse", fuseBone, "fuse");
    const int marker = s.slot("marker", markerBone, "marker");
    const ColorF fuseColour = detonator ? colour(247, 106, 45) : colour(57, 251, 194);
    SkinData& skin = s.skin("default");
    s.attach(skin, track, "track", "timer.track", 0, 0, colour(60, 62, 74, 0.85f));
    // Left white, because the colour comes from the SlotColor keys below.
    s.attach(skin, fuse, "fuse", "timer.bar", half, 0, kWhiteF);
    if (detonator)
        s.attach(skin, marker, "marker", "tile.fuse", 0, 0, kWhiteF, 22, 22);
    else
        s.attach(skin, marker, "marker", "timer.dot", 0, 0, kWhiteF);

    AnimationData& a = s.animation("timer", 3.0f);
    // The bar and the marker both run linearly over the full 3 seconds, which keeps the marker on
    // the burning end. At 1.5 the bar is 48 units long and ends at x 0, and the marker has moved
    // from 48 to 0.
    SkeletonBuilder::timeline(a, T::BoneScale, fuseBone, {key(0, 1, 1), key(3.0f, 0, 1)});
    SkeletonBuilder::timeline(a, T::BoneTranslate, markerBone, {key(0, 0, 0), key(3.0f, -2 * half, 0)});
    // The second key holds the normal colour until 2.0, so only the last third turns to red.
    SkeletonBuilder::timeline(
        a, T::SlotColor, fuse,
        {colourKey(0, fuseColour), colourKey(2.0f, fuseColour), colourKey(3.0f, colour(230, 40, 40))});
    if (detonator) {
        // Two full turns clockwise, so the spark rolls along the bar.
        SkeletonBuilder::timeline(a, T::BoneRotate, markerBone, {key(0, 0), key(3.0f, -720)});
    } else {
        SkeletonBuilder::timeline(a, T::SlotColor, marker,
                                  {colourKey(0, kWhiteF), colourKey(3.0f, colour(255, 220, 220))});
    }
    return s.write(folder);
}

// "panicTimer.skel": a stopwatch whose hand sweeps once a second.
bool writePanicTimer(const AtlasBuilder& atlas, const std::string& folder) {
    using T = TimelineType;
    SkeletonBuilder s("panicTimer.skel", atlas);
    const int root = s.bone("root");
    // The dial is drawn 7 pixels below the middle of its canvas, which is 3.5 units, and the pivot
    // has to match it.
    const int hand = s.bone("hand", root, 0, -3.5f);
    const int body = s.slot("body", root, "body");
    const int handSlot = s.slot("hand", hand, "hand");
    SkinData& skin = s.skin("default");
    const ColorF red = colour(232, 64, 56);
    s.attach(skin, body, "body", "stopwatch.body", 0, 0, red);
    // The hand is 26 units long. Shifted up by 9 it reaches from 4 below the pivot to 22 above it,
    // so a short tail sticks out behind.
    s.attach(skin, handSlot, "hand", "stopwatch.hand", 0, 9, red);
    AnimationData& a = s.animation("idle", 1.0f);
    SkeletonBuilder::timeline(a, T::BoneRotate, hand, {key(0, 0), key(1.0f, -360)});
    // On the root, so the body and the hand beat together; the beat is over after 0.3 and the rest
    // of the second is still.
    SkeletonBuilder::timeline(a, T::BoneScale, root,
                              {key(0, 1, 1), key(0.1f, 1.08f, 1.08f), key(0.3f, 1, 1)});
    return s.write(folder);
}

void addPressAnimation(SkeletonBuilder& s, int bone) {
    // As long as the scene's press delay, so the action lands as the button settles.
    AnimationData& a = s.animation("press", 0.2333f);
    // The last key uses the same literal as the duration. A larger one would be refused by
    // SkeletonBuilder::write.
    SkeletonBuilder::timeline(
        a, TimelineType::BoneScale, bone,
        {key(0, 1, 1), key(0.08f, 0.82f, 0.82f), key(0.16f, 1.06f, 1.06f), key(0.2333f, 1, 1)});
}

// "pauseButtons.skel": round buttons with one skin per face.
bool writePauseButtons(const AtlasBuilder& atlas, const std::string& folder) {
    SkeletonBuilder s("pauseButtons.skel", atlas);
    const int root = s.bone("root");
    const int button = s.bone("button", root);
    const int disc = s.slot("disc", button, "disc");
    const int icon = s.slot("icon", button, "icon");
    // One grey for everything switched off, so the state can be told by colour as well as by icon.
    const ColorF off = colour(150, 152, 164);
    // Each name is both the skin and, after "button.", the atlas region, so this list and the one
    // in drawRegions have to agree.
    const std::pair<const char*, ColorF> faces[] = {
        {"quit", colour(236, 88, 88)},
        {"restart", colour(60, 196, 130)},
        {"next", colour(18, 216, 96)},
        {"musicOn", colour(169, 130, 247)},
        {"musicOff", off},
        {"sfxOn", colour(80, 180, 240)},
        {"sfxOff", off},
        {"vibrateOn", colour(255, 160, 50)},
        {"vibrateOff", off},
    };
    for (const auto& [name, tint] : faces) {
        SkinData& skin = s.skin(name);
        s.attach(skin, disc, "disc", "button.disc", 0, 0, tint);
        // The raised face of the disc is centred slightly above the middle of its canvas, so the
        // icon moves up with it.
        s.attach(skin, icon, "icon", std::string("button.") + name, 0, 1);
    }
    addPressAnimation(s, button);
    return s.write(folder);
}

// "settings.skel": the gear button; the gear turns on its own bone so "settings" (track 2) and
// "press" (track 0) play together.
bool writeSettings(const AtlasBuilder& atlas, const std::string& folder) {
    SkeletonBuilder s("settings.skel", atlas);
    const int root = s.bone("root");
    const int button = s.bone("button", root);
    // A child of the button bone: the press scales the gear along with the disc, while the turning
    // of the gear leaves the disc alone.
    const int gearBone = s.bone("gear", button);
    const int disc = s.slot("disc", button, "disc");
    const int gear = s.slot("gear", gearBone, "gear");
    SkinData& skin = s.skin("settings");
    s.attach(skin, disc, "disc", "button.disc", 0, 0, colour(96, 106, 130));
    // At its own size the gear would be 90 units wide and nearly cover the 100 unit disc.
    s.attach(skin, gear, "gear", "button.gear", 0, 0, kWhiteF, 70, 70);
    AnimationData& a = s.animation("settings", 6.0f);
    // One full turn, so the end looks like the start.
    SkeletonBuilder::timeline(a, TimelineType::BoneRotate, gearBone, {key(0, 0), key(6.0f, -360)});
    addPressAnimation(s, button);
    return s.write(folder);
}

// "hourglass.skel": sand runs down, the glass turns over, and the loop starts again unseen.
bool writeHourglass(const AtlasBuilder& atlas, const std::string& folder) {
    using T = TimelineType;
    SkeletonBuilder s("hourglass.skel", atlas);
    const int root = s.bone("root");
    const int glass = s.bone("glass", root);
    // The upper sand hangs from this bone by its tip, at the waist, so scaling it makes the sand
    // sink towards the neck.
    const int top = s.bone("sandTop", glass, 0, 0);
    // The base of the lower heap rests on this bone, 41 units down where the bottom plate is, so
    // scaling in y raises the heap from the floor.
    const int bottom = s.bone("sandBottom", glass, 0, -41);
    const int topSlot = s.slot("sandTop", top, "sandTop");
    const int bottomSlot = s.slot("sandBottom", bottom, "sandBottom");
    const int frame = s.slot("frame", glass, "frame");
    SkinData& skin = s.skin("default");
    s.attach(skin, topSlot, "sandTop", "hourglass.sandTop", 0, 19);
    s.attach(skin, bottomSlot, "sandBottom", "hourglass.sandBottom", 0, 19);
    s.attach(skin, frame, "frame", "hourglass.frame", 0, 0);
    AnimationData& a = s.animation("hourglass", 2.0f);
    // Shrinks in both directions, keeping the shape of a funnel; the lower heap keeps its full
    // width and grows only in height.
    SkeletonBuilder::timeline(a, T::BoneScale, top, {key(0, 1, 1), key(1.4f, 0, 0)});
    SkeletonBuilder::timeline(a, T::BoneScale, bottom, {key(0, 1, 0), key(1.4f, 1, 1)});
    // Stands still until 1.5, after the sand has run out at 1.4, then turns by half. The full heap
    // ends up within 3 units of where the upper sand begins, which hides the jump back to the
    // first frame.
    SkeletonBuilder::timeline(a, T::BoneRotate, glass, {key(0, 0), key(1.5f, 0), key(2.0f, -180)});
    return s.write(folder);
}

// Each letter becomes part of a bone, slot and region name, so it may appear only once: a repeat
// would be refused by AtlasBuilder::add and the atlas would not be written.
const char* const kLogoLetters[] = {"N", "U", "M", "B", "R", "E", "L"};
// Matched to the letters by index, so a further letter needs a further colour, or drawRegions
// would read past the end.
const ColorF kLogoColours[] = {colour(109, 207, 246), colour(216, 141, 241), colour(255, 167, 62),
                               colour(169, 130, 247), colour(57, 220, 180),  colour(247, 106, 45),
                               colour(240, 200, 20)};
// The subtitle under the name, one skin a shipped language. Chinese, Japanese and Korean are
// drawn in the face the game's labels use for them (DejaVu has none of their letters).
struct LogoSubtitle {
    // Also the ending of the region name, as in "logo.english".
    const char* skin;
    const char* text;
    const char* font; // null: DejaVu Sans Bold
};
// A path on the machine that runs the generator. If the file cannot be opened, drawRegions falls
// back to the English text.
constexpr const char* kChineseFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const LogoSubtitle kLogoLanguages[] = {
    {"english", "NUMBER PUZZLE", nullptr},
    {"spanish", "PUZZLE DE N\u00DAMEROS", nullptr},
    {"russian",
     "\u0427\u0418\u0421\u041B\u041E\u0412\u0410\u042F "
     "\u0413\u041E\u041B\u041E\u0412\u041E\u041B\u041E\u041C\u041A\u0410",
     nullptr},
    {"italian", "PUZZLE DI NUMERI", nullptr},
    {"german", "ZAHLENR\u00C4TSEL", nullptr},
    {"french", "CASSE-T\u00CATE DE CHIFFRES", nullptr},
    {"portuguese", "QUEBRA-CABE\u00C7A DE N\u00DAMEROS", nullptr},
    {"japanese", "\u6570\u5B57\u30D1\u30BA\u30EB", "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"},
    {"korean", "\uC22B\uC790 \uD37C\uC990", "/usr/share/fonts/truetype/unfonts-core/UnDotumBold.ttf"},
    {"chinese", "\u6570\u5B57\u8C1C\u9898", kChineseFont},
    {"chinese-traditional", "\u6578\u5B57\u8B0E\u984C", kChineseFont},
};
// Used for drawing the letters and for measuring their spacing, which must agree or the letters
// would overlap or drift apart.
constexpr int kLogoLetterSize = 150;

// "titleLogo.skel": the name in bobbing letters, with a subtitle per language skin.
bool writeTitleLogo(const AtlasBuilder& atlas, const std::string& folder) {
    using T = TimelineType;
    SkeletonBuilder s("titleLogo.skel", atlas);
    const int root = s.bone("root");
    const int subtitleBone = s.bone("subtitle", root, 0, -58);
    const int subtitle = s.slot("subtitle", subtitleBone, "subtitle");
    std::vector<int> letterBones, letterSlots;
    float total = 0;
    std::vector<float> advances;
    for (const char* letter : kLogoLetters) {
        // Pixels turned into units, plus 2 units of space between neighbours.
        advances.push_back(Canvas::measureText(letter, kLogoLetterSize) / kPixelsPerUnit + 2);
        total += advances.back();
    }
    // Starts half the total width to the left, which centres the word on the root.
    float x = -total / 2;
    for (size_t i = 0; i < advances.size(); ++i) {
        const std::string name = std::string("letter") + kLogoLetters[i];
        // The bone sits in the middle of its letter. With advances of 60 and 50 the row starts at
        // -55 and the bones land at -25 and 30.
        letterBones.push_back(s.bone(name, root, x + advances[i] / 2, 18));
        letterSlots.push_back(s.slot(name, letterBones.back(), name));
        x += advances[i];
    }
    // A language skin holds the subtitle and nothing else; the letters are the same for all
    // languages and go into "default".
    for (const LogoSubtitle& language : kLogoLanguages)
        s.attach(s.skin(language.skin), subtitle, "subtitle", std::string("logo.") + language.skin, 0, 0);
    SkinData& shared = s.skin("default");
    for (size_t i = 0; i < letterSlots.size(); ++i) {
        const std::string name = std::string("letter") + kLogoLetters[i];
        s.attach(shared, letterSlots[i], name, std::string("logo.") + kLogoLetters[i], 0, 0);
    }
    // A wave runs along the letters.
    AnimationData& a = s.animation("idle", 2.4f);
    for (size_t i = 0; i < letterBones.size(); ++i) {
        // Each letter starts 0.15 after the one before. The seventh starts at 0.9 and is back at
        // rest at 1.5, well inside the 2.4 of the animation; with many more letters the last keys
        // would pass the end and be refused.
        const float t0 = 0.15f * static_cast<float>(i);
        SkeletonBuilder::timeline(
            a, T::BoneTranslate, letterBones[i],
            {key(0, 0, 0), key(t0, 0, 0), key(t0 + 0.3f, 0, 9), key(t0 + 0.6f, 0, 0), key(2.4f, 0, 0)});
    }
    return s.write(folder);
}

// "swipe.skel": the tutorial's finger: a swipe in each direction, or a tap.
bool writeSwipe(const AtlasBuilder& atlas, const std::string& folder) {
    using T = TimelineType;
    SkeletonBuilder s("swipe.skel", atlas);
    const int root = s.bone("root");
    const int trailBone = s.bone("trail", root);
    const int fingerBone = s.bone("finger", root);
    // The tap has its own bone and slot although it shows the same finger picture. A swipe ends
    // with the finger slot faded to alpha 0, and this way the tap is not affected.
    const int tapBone = s.bone("tap", root);
    const int rippleBone = s.bone("ripple", root);
    const int trail = s.slot("trail", trailBone, "trail");
    // Bare in the set-up pose, like the tap slot, so at first just the finger and its trail are
    // there.
    const int ripple = s.slot("ripple", rippleBone, "");
    const int finger = s.slot("finger", fingerBone, "finger");
    const int tap = s.slot("tap", tapBone, "");
    SkinData& skin = s.skin("default");
    s.attach(skin, trail, "trail", "swipe.trail", 0, 0);
    s.attach(skin, finger, "finger", "swipe.finger", 0, 0);
    s.attach(skin, tap, "tap", "swipe.finger", 0, 0);
    s.attach(skin, ripple, "ripple", "swipe.ripple", 0, 0);

    // Units from the centre to either end of a swipe, so the finger travels 76 in all.
    const float reach = 38;
    // The direction as a unit step with y upwards, and the angle that turns the right-pointing
    // trail the same way.
    const struct {
        const char* name;
        float dx, dy, angle;
    } swipes[] = {
        {"swipeUp", 0, 1, 90}, {"swipeRight", 1, 0, 0}, {"swipeDown", 0, -1, -90}, {"swipeLeft", -1, 0, 180}};
    for (const auto& sw : swipes) {
        AnimationData& a = s.animation(sw.name, 1.2f);
        // Each animation sets all four slots, showing its own and emptying the others, so nothing
        // remains from the one that ran before.
        SkeletonBuilder::timeline(a, T::SlotAttachment, finger, {attachmentKey(0, "finger")});
        SkeletonBuilder::timeline(a, T::SlotAttachment, trail, {attachmentKey(0, "trail")});
        SkeletonBuilder::timeline(a, T::SlotAttachment, tap, {attachmentKey(0, "")});
        SkeletonBuilder::timeline(a, T::SlotAttachment, ripple, {attachmentKey(0, "")});
        SkeletonBuilder::timeline(a, T::BoneRotate, trailBone, {key(0, sw.angle)});
        // For swipeRight x goes from -38 to 38. The finger waits until 0.2 while it fades in,
        // moves until 0.9, and rests at the end while it fades out.
        SkeletonBuilder::timeline(
            a, T::BoneTranslate, fingerBone,
            {key(0, -reach * sw.dx, -reach * sw.dy), key(0.2f, -reach * sw.dx, -reach * sw.dy),
             key(0.9f, reach * sw.dx, reach * sw.dy), key(1.2f, reach * sw.dx, reach * sw.dy)});
        SkeletonBuilder::timeline(a, T::SlotAlpha, finger,
                                  {key(0, 0), key(0.2f, 1), key(0.9f, 1), key(1.1f, 0)});
        // The trail appears later than the finger, from 0.3 on, and is strongest when the movement
        // ends. Both are gone at 1.1, so the return to the start is not seen.
        SkeletonBuilder::timeline(a, T::SlotAlpha, trail,
                                  {key(0, 0), key(0.3f, 0), key(0.9f, 0.9f), key(1.1f, 0)});
    }
    {
        AnimationData& a = s.animation("tap", 1.0f);
        SkeletonBuilder::timeline(a, T::SlotAttachment, finger, {attachmentKey(0, "")});
        SkeletonBuilder::timeline(a, T::SlotAttachment, trail, {attachmentKey(0, "")});
        SkeletonBuilder::timeline(a, T::SlotAttachment, tap, {attachmentKey(0, "tap")});
        SkeletonBuilder::timeline(a, T::SlotAttachment, ripple, {attachmentKey(0, "ripple")});
        SkeletonBuilder::timeline(a, T::BoneScale, tapBone,
                                  {key(0, 1, 1), key(0.15f, 0.82f, 0.82f), key(0.3f, 1, 1), key(1.0f, 1, 1)});
        // The ripple keeps its small size until 0.15, the moment the finger is pressed deepest,
        // and spreads from then on.
        SkeletonBuilder::timeline(
            a, T::BoneScale, rippleBone,
            {key(0, 0.5f, 0.5f), key(0.15f, 0.5f, 0.5f), key(0.8f, 1.5f, 1.5f), key(1.0f, 1.5f, 1.5f)});
        // Visible at full strength as the spreading begins and gone at 0.8, when it is widest.
        SkeletonBuilder::timeline(a, T::SlotAlpha, ripple, {key(0, 0), key(0.15f, 1), key(0.8f, 0)});
    }
    return s.write(folder);
}

// --- All of it --------------------------------------------------------------------------------------------

void drawRegions(AtlasBuilder& atlas) {
    // Draws every region the skeletons use. The names are the link to the writers above:
    // SkeletonBuilder::write turns down a skin whose region is not added here, and a writer gets
    // its sizes from these canvases.
    atlas.add("tile.base", tileBaseArt(34, false));
    atlas.add("tileDetonator.base", tileBaseArt(76, true));
    atlas.add("tile.gloss", glossArt());
    atlas.add("tile.hatch", hatchArt());
    atlas.add("tile.ring", ringArt());
    atlas.add("tile.fuse", fuseArt());
    // The same range as the number skins in writeTile, with zero left out there as well.
    for (int n = -9; n <= 9; ++n) {
        if (n != 0) atlas.add("tile.number" + std::to_string(n), numberImage(n));
    }
    atlas.add("tile.iconStar", starIcon(false));
    atlas.add("tile.iconMimic", mimicIcon());
    atlas.add("tile.iconLock", lockIcon(false));
    atlas.add("tile.iconUnlock", lockIcon(true));
    atlas.add("tile.iconComplete", checkIcon(false));
    atlas.add("tile.iconPerfection", checkIcon(true));
    // cueName has to give the endings that rowCueRegion and writeTile spell out, such as "Circle"
    // and "Minus".
    for (CueShape shape : {CueShape::circle, CueShape::triangle, CueShape::square, CueShape::diamond,
                           CueShape::plus, CueShape::minus})
        atlas.add(std::string("tile.cue") + cueName(shape), cueArt(shape, 76, rgba(52, 56, 74)));
    // The same corner radii as the tile bases, 34 and 76, so a tile covers its blank exactly in
    // outline style.
    atlas.add("blank.base", blankArt(34, false));
    atlas.add("blankDetonator.base", blankArt(76, true));
    atlas.add("blank.solid", blankSolidArt());
    atlas.add("blank.rebound", reboundArt());
    atlas.add("outline.ring", outlineArt());
    // 12 pixels longer and higher than the bar, which leaves a rim of 3 units all round it.
    atlas.add("timer.track", barArt(204, 30));
    atlas.add("timer.bar", barArt(192, 18));
    atlas.add("timer.dot", dotArt());
    atlas.add("stopwatch.body", stopwatchArt());
    atlas.add("stopwatch.hand", barArt(14, 52));
    atlas.add("button.disc", discArt());
    for (const char* face :
         {"quit", "restart", "next", "musicOn", "musicOff", "sfxOn", "sfxOff", "vibrateOn", "vibrateOff"}) {
        atlas.add(std::string("button.") + face, buttonIcon(face));
    }
    atlas.add("button.gear", gearArt());
    atlas.add("hourglass.frame", hourglassFrameArt());
    atlas.add("hourglass.sandTop", sandArt(true));
    atlas.add("hourglass.sandBottom", sandArt(false));
    for (size_t i = 0; i < std::size(kLogoLetters); ++i) {
        const ColorF c = kLogoColours[i];
        const Rgba fill =
            rgba(static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255));
        atlas.add(std::string("logo.") + kLogoLetters[i],
                  textImage(kLogoLetters[i], kLogoLetterSize, fill, rgba(52, 56, 76), 7, 190));
    }
    for (const LogoSubtitle& language : kLogoLanguages) {
        // Owned for this round of the loop, long enough for textImage to use it. A language
        // without a path gets null, which stands for the default bold face.
        std::unique_ptr<Font> face = language.font ? Font::open(language.font) : nullptr;
        // Without the language's face the skin still exists, in English.
        const bool drawable = !language.font || face;
        // Ideographs at the Latin size read smaller than its capitals.
        const int pixelSize = face ? 52 : 44;
        // If the face could not be opened, entry 0 supplies the text, so English has to stay first
        // in the table. The size is then the Latin 44, as no face is set.
        atlas.add(std::string("logo.") + language.skin,
                  textImage(drawable ? language.text : kLogoLanguages[0].text, pixelSize, rgba(70, 80, 106),
                            rgba(0, 0, 0, 0), 0, 64, face.get()));
    }
    atlas.add("swipe.finger", fingerArt());
    atlas.add("swipe.trail", trailArt());
    atlas.add("swipe.ripple", rippleArt());
}

// Draws all regions first, since the atlas and every skeleton depend on them, then writes the
// files one after another from the same builder.
bool generateSkeletons(const std::string& outDir) {
    // Every number and logo letter is drawn in this face, so without it nothing is written at all.
    if (!Font::defaultBold()) return false;
    // Ends in a slash because the writers simply append the file name. Opening a file does not
    // create folders, so this one must already exist.
    const std::string folder = outDir + "/" + kFolder + "/";
    AtlasBuilder atlas;
    drawRegions(atlas);
    bool ok = atlas.write(folder);
    // The call stands to the left of ok on purpose: with ok first, one failure would skip the
    // remaining files, and now each is tried and reports its own problem.
    ok = writeTile(atlas, folder, false) && ok;
    ok = writeTile(atlas, folder, true) && ok;
    ok = writeBlank(atlas, folder, false) && ok;
    ok = writeBlank(atlas, folder, true) && ok;
    ok = writeOutline(atlas, folder) && ok;
    ok = writeTimer(atlas, folder, true) && ok;
    ok = writeTimer(atlas, folder, false) && ok;
    ok = writePanicTimer(atlas, folder) && ok;
    ok = writePauseButtons(atlas, folder) && ok;
    ok = writeSettings(atlas, folder) && ok;
    ok = writeHourglass(atlas, folder) && ok;
    ok = writeTitleLogo(atlas, folder) && ok;
    ok = writeSwipe(atlas, folder) && ok;
    return ok;
}

} // namespace

// Constructed at start-up, before main runs, which is how the generator becomes known under this
// name without a direct call to it here.
const Registrar reg("skeletons", &generateSkeletons);

} // namespace assetgen

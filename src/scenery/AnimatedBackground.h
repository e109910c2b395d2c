#pragma once
// The decoration every scene shares: eleven diagonal lines of small tiles drifting up and to the
// right behind everything, the frame of coloured squares along the top and bottom edges, and the
// two tint cycles used on labels.
//
// A scene keeps one AnimatedBackground as a member and builds it once. The tiles and squares are
// children of the scene (the scene owns them); this object only keeps non-owning pointers to
// them and the numbers that move them. The motion is one per-frame callback, scheduled on the
// scene, that walks a flat list: no per-tile actions and no allocation once it is built.
//
//   background.createBG11s(scene, winSize);            // or with the play scene's image
//   background.scheduleBgUpdate(scene);
//   background.createFrameOfSquares(scene, FrameStyle::Menu);

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {
class Node;
class Sprite;
} // namespace engine

namespace scenery {

/// Which scene a frame of squares is built for.
enum class FrameStyle {
    Splash, ///< full opacity, still
    Menu,   ///< opacity 150, with the hop wave
    Play,   ///< opacity 150, still, rows at 0.9275 H and 0.15 H (tall screens only; the play scene decides)
};

class AnimatedBackground {
public:
    static constexpr int lineCount = 11;
    static constexpr int tilesPerLine = 10;
    static constexpr int tileZOrder = -900;
    static constexpr int frameColumns = 18;
    static constexpr int switchingColourCount = 6;
    /// The image the lines are measured with, and the menus' image.
    static constexpr const char* baseImage = "bg11.png";
    /// Key of the per-frame schedule on the owning scene.
    static constexpr const char* updateKey = "bgUpdate";

    AnimatedBackground() = default;
    // The schedule captures this object: it must stay where it was built.
    AnimatedBackground(const AnimatedBackground&) = delete;
    AnimatedBackground& operator=(const AnimatedBackground&) = delete;

    // --- The lines --------------------------------------------------------------------------
    /// Builds the 11 lines of 10 tiles as children of `scene` at z -900, laid out for the
    /// window size `winSize` (points). Sizes and spacing come from "bg11.png"; when `image`
    /// names another frame each tile then shows it at that same scale (the play scene).
    void createBG11s(engine::Node* scene, engine::Size winSize, const std::string& image = baseImage);
    /// One line of ten tiles from `start` (points, scene space). createBG11s calls it.
    void createBG11Line(engine::Vec2 start, const std::string& image = baseImage);
    /// Schedules bgUpdate every frame on `owner` (normally the scene itself).
    void scheduleBgUpdate(engine::Node* owner);
    /// Moves every tile by its step × dt × 2.5; a tile past its line's start + bgWrapDistance
    /// goes back exactly to the start kept in its tag (x) and user data (y). dt in seconds.
    void bgUpdate(float dt);
    /// Every tile shows `frame` at `scale` (the training page's look, and back to the menus').
    void setTileImage(const std::string& frame, float scale);

    // --- Colours and the frame of squares ---------------------------------------------------
    /// The colour at colourCycleIndex (index 0's outside 0..5); the index then moves on, back
    /// to 0 after 5.
    engine::Color3B getSwitchingColour();
    /// The six switching colours by index; index 0's for anything outside 0..5.
    static engine::Color3B switchingColourAt(int index);
    /// Two rows of 18 squares, one switching colour per column (the cycle restarts at 0),
    /// added to `parent` at z 0. Needs createBG11s first only for the window size; pass the
    /// size here when building a frame alone.
    void createFrameOfSquares(engine::Node* parent, FrameStyle style);
    void createFrameOfSquares(engine::Node* parent, FrameStyle style, engine::Size winSize);

    // --- Tint cycles ----------------------------------------------------------------------------
    /// The menus' tint cycle: forever, 0.1 s each, to (169, 130, 247), (109, 207, 246),
    /// (216, 141, 241) and (255, 167, 62).
    static void multiColourNode(engine::Node* node);
    /// The play scene's cycle: forever, `period` seconds each, through `colours` in order (the
    /// first tiles of the left, top, right and bottom rows, read when the effect starts).
    static void multiColourNode(engine::Node* node, float period,
                                const std::array<engine::Color3B, 4>& colours);
    static const std::array<engine::Color3B, 4>& menuTintColours();

    /// The play scene's background image for a campaign level index (-1 in endless play) and
    /// its goal type.
    static const char* backgroundImageFor(int32_t levelIndex, int32_t goalType);

    // --- State, read by the scenes and the tests ----------------------------------------------
    /// All tiles of all lines in creation order (110 once built). Owned by the scene.
    std::vector<engine::Sprite*> bgTiles;
    float bgStepX = 0.0f;
    float bgStepY = 0.0f;
    float bgWrapDistance = 0.0f;
    /// The tiles' scale as built.
    float bgTileBaseScale = 1.0f;
    int colourCycleIndex = 0;
    float topRowY = 0.0f;
    float bottomRowY = 0.0f;
    /// The frame's squares, top and bottom of column 0 first. Owned by their parent.
    std::vector<engine::Sprite*> frameSquares;

private:
    engine::Node* scene_ = nullptr;
    engine::Size winSize_;
};

} // namespace scenery

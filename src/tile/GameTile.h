#pragma once
// One tile of the play scene: a board slot, the centre tile or one of the two queue tiles.
// It draws an empty place or a numbered/special tile from three stacked skeletons and shows the
// score tag that floats up when its row clears. The rules read its number and flags directly.
//
// The tile node itself stays at the origin; the scene lays it out through the all-layers
// operations, which place and scale the three skeleton layers in the scene's space.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Types.h"

namespace engine {
class Label;
class Sprite;
class SkeletonAnimation;
} // namespace engine

class GameApp;

class GameTile : public engine::Node {
public:
    GameTile() = default;
    ~GameTile() override;

    /// A tile set up and ready to add to a scene; null when set-up fails.
    static std::unique_ptr<GameTile> create();
    bool init() override;

    /// The application's current goal type is a detonator type (5, 13, 17, 18, 20).
    bool isDetonatorType() const;
    /// The application's current goal type is a rebound type (3, 12, 14, 15, 16, 17).
    bool isReboundType() const;

    // --- State ----------------------------------------------------------------------------
    /// Shows n (-9..9 without 0) or, for 0 or anything out of range, an empty place.
    /// A special tile keeps its special skin and number 0.
    void setTileNumber(int n, bool withEffect);
    void setStar(bool on);
    void setMimic(bool on);
    void setStuck(bool on);
    void setRebound(bool on);
    void showLock();
    void showUnlock();
    void setComplete(const std::string& suffix);
    void setSkinPrefix(const std::string& prefix);
    void setTileColor(engine::Color3B colour);
    /// The colour-blind cue: a shape of the row on the tile (and the sign on a centre tile).
    /// Taken from the application's setting when the tile is set up.
    void setColourCue(bool on);
    /// The shape of the cue the tile shows now ("Circle", "Plus"), or empty for none.
    std::string cueShown() const;

    // --- Effects --------------------------------------------------------------------------
    void showScoreTag(int value);
    void stopLabelActions();
    void startPulse();
    void stopPulse();
    /// true: covers the tile with the grey overlay, saving what was visible; false: uncovers
    /// it, restoring the saved visibilities.
    void hideWithBlank(bool cover);
    /// Makes the next uncover show an empty place.
    void resetBlankVisibles();

    // --- Layout of the three skeleton layers (the score tag is not touched) ---------------
    void setAllTilesScale(float scale);
    void setAllTilesPos(float x, float y);
    void setAllTilesPos(engine::Vec2 position);
    /// Stops the layers' actions, then moves and scales them over duration seconds.
    void moveAndScaleAllTiles(float x, float y, float scale, float duration);

    engine::Size winSize;
    engine::Label* scoreLabel = nullptr;
    engine::Sprite* scoreTagSprite = nullptr;
    engine::SkeletonAnimation* blankSkeleton = nullptr;
    engine::SkeletonAnimation* numberSkeleton = nullptr;
    engine::SkeletonAnimation* blankOverlay = nullptr;
    std::string skinPrefix;
    bool placeEffects = true;
    float scoreLabelScale = 1.0f;
    float scoreTagScale = 1.0f;
    bool isStuck = false;
    engine::Color3B tileColor = engine::Color3B(0, 0, 0);
    bool isMimic = false;
    bool isStar = false;
    bool isRebound = false;
    bool colourCue = false;
    GameApp* app = nullptr;
    /// The goal type of the board this tile is a slot of, as its scene tells it: it picks the
    /// compactor's lock and the score tag's look. -1 off the board (the queue, a measuring tile).
    int32_t boardGoalType = -1;
    float pulseBaseScale = 1.0f;
    bool savedBlankVisible = true;
    bool savedNumberVisible = false;
    int32_t tileNumber = 0;

private:
    /// The skin of a special or state look: the word alone for an uncoloured tile, else the
    /// row prefix followed by the word with a capital ("blueStar").
    std::string prefixedSkin(const std::string& lowerWord, const std::string& capitalWord) const;
    void showSpecial(const std::string& skin);
    void showCue();
};

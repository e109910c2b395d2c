/*
 * Builds and drives one board tile out of three stacked skeletons (a blank, a number and a
 * covering blank) plus a score label and a score sprite. init must run first, since it creates the
 * children that the other methods use through raw pointers. State changes choose a skin, reset the
 * slots to the set-up pose, put the colour-blind cue back and then switch which skeleton is
 * visible. The special looks share the path through setTileNumber, where the special flags keep
 * the skin from being replaced. Covering and pulsing save the current visibility or scale and
 * restore it afterwards.
 */
#include "tile/GameTile.h"

#include "app/GameApp.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "model/GoalTypes.h"
#include "tile/ColourCue.h"

namespace {

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kTagFont = "11FontNoShadow.fnt";
// The skeletons' slot, and the skins' attachment in it, of the colour-blind cue.
constexpr const char* kCueSlot = "cue";

// Tracks of the tile skeletons: 0 carries the look animations, 3 the rebound mark.
constexpr int kLookTrack = 0;
// The mark has a track of its own so that the hide and unhide animations on the look track do not
// replace it.
constexpr int kReboundTrack = 3;

constexpr int kLayerBlank = 0;
constexpr int kLayerNumber = 1;
constexpr int kLayerScoreTag = 5;
constexpr int kLayerOverlay = 10;

// Goal type of the running application, or 0 without one. The detonator and rebound queries use
// this, while the lock look and the score tag go by the tile's own boardGoalType.
int appGoalType() {
    GameApp* app = GameApp::get();
    return app ? app->currentGoalType : 0;
}

} // namespace

GameTile::~GameTile() = default;

std::unique_ptr<GameTile> GameTile::create() {
    return engine::Node::create<GameTile>();
}

bool GameTile::isDetonatorType() const {
    return GoalTypes::isDetonatorType(appGoalType());
}

bool GameTile::isReboundType() const {
    return GoalTypes::isReboundType(appGoalType());
}

bool GameTile::init() {
    winSize = engine::Director::get().getWinSize();
    app = GameApp::get();
    colourCue = app && app->colourCueOn;
    bool compactBoard = app && app->isiPadAspect();
    // One board unit is a tenth of the window width, or a thirteenth on the compact layout: a
    // width of 1300 gives 130 or 100.
    float unitWidth = winSize.width / (compactBoard ? 13.0f : 10.0f);

    bool detonator = isDetonatorType();
    const std::string blankFile = detonator ? "blankDetonator.skel" : "blank.skel";
    const std::string tileFile = detonator ? "tileDetonator.skel" : "tile.skel";

    // Both blank layers share one scale: the detonator art has its own standard size, the
    // ordinary blank is fitted to one board unit.
    auto makeBlank = [&](float& scaleOut) {
        auto blank = engine::SkeletonAnimation::createWithBinaryFile(blankFile, kAtlas, 1.0f);
        blank->setSkin("blue");
        blank->setSlotsToSetupPose();
        if (detonator) {
            scaleOut = (app ? app->tileScale : 1.0f) * 0.965f;
        } else {
            float width = blank->getBoundingBox().size.width;
            // A blank 250 wide with a unit of 100 gets scale 0.4. The width test avoids dividing
            // by zero when the skeleton has no bounds.
            scaleOut = width > 0.0f ? unitWidth / width : 1.0f;
        }
        blank->setScale(scaleOut);
        blank->update(0.0f);
        return blank;
    };

    float blankScale = 1.0f;
    blankSkeleton = addChild(makeBlank(blankScale), kLayerBlank);
    blankOverlay = addChild(makeBlank(blankScale), kLayerOverlay);
    blankOverlay->setVisible(false);

    auto number = engine::SkeletonAnimation::createWithBinaryFile(tileFile, kAtlas, 1.0f);
    number->setSkin("pink1");
    number->setSlotsToSetupPose();
    // The number copies the blank's scale instead of being measured itself, so both layers stay in
    // step when one replaces the other.
    number->setScale(blankSkeleton->getScaleX());
    number->update(0.0f);
    numberSkeleton = addChild(std::move(number), kLayerNumber);
    // These match an empty place, so an uncover that had no cover before it shows the blank.
    savedBlankVisible = true;
    savedNumberVisible = false;

    engine::Rect blankBox = blankSkeleton->getBoundingBox();
    // "200" is only a sample to measure with; the text is emptied at the end of init.
    auto label = engine::Label::createWithBMFont(kTagFont, "200", engine::TextHAlignment::Left);
    float labelWidth = label->getBoundingBox().size.width;
    // Makes the sample text as wide as 0.275 of the blank's height: with a blank 200 high and a
    // text 110 wide the scale is 0.5, giving a width of 55.
    label->setScale(labelWidth > 0.0f ? blankBox.size.height * 0.275f / labelWidth : 1.0f);
    label->setPosition(0.425f * blankBox.size.width, 0.45f * blankSkeleton->getContentSize().height);
    label->setOpacity(0);
    scoreLabel = addChild(std::move(label), kLayerScoreTag);
    // Kept because the score tag's animation leaves its node enlarged; each new tag starts again
    // from this scale.
    scoreLabelScale = scoreLabel->getScaleX();

    auto tagSprite = engine::Sprite::createWithSpriteFrameName("scoreSmiley.png");
    float spriteHeight = tagSprite->getBoundingBox().size.height;
    float labelHeight = scoreLabel->getBoundingBox().size.height;
    // The sprite becomes 1.25 times as high as the scaled sample text: a label 40 high and a
    // sprite 100 high give 0.5.
    tagSprite->setScale(spriteHeight > 0.0f ? labelHeight * 1.25f / spriteHeight : 1.0f);
    tagSprite->setPosition(scoreLabel->getPosition());
    tagSprite->setOpacity(0);
    scoreTagSprite = addChild(std::move(tagSprite), kLayerScoreTag);
    scoreTagScale = scoreTagSprite->getScaleX();

    // Emptied last, because the sprite's size above is derived from the height of the sample text.
    scoreLabel->setString("");
    tileNumber = 0;
    return true;
}

// --- State --------------------------------------------------------------------------------------

void GameTile::setTileNumber(int n, bool withEffect) {
    // Out-of-range values count as empty, so 12 shows the blank just as 0 does. The special flags
    // are left alone here.
    if (n == 0 || n < -9 || n > 9) {
        tileNumber = 0;
        numberSkeleton->setVisible(false);
        blankSkeleton->setVisible(true);
        return;
    }
    // For a special tile n only has to be in range; its value is dropped. Otherwise prefix and
    // number form the skin name, so "blue" and -3 give "blue-3", and an empty prefix gives "-3".
    if (!isStuck && !isMimic && !isStar) {
        tileNumber = n;
        numberSkeleton->setSkin(skinPrefix + std::to_string(n));
    }
    // The pose reset makes the slots take their attachments from the new skin, but it also empties
    // the cue slot, so showCue has to come after it.
    numberSkeleton->setSlotsToSetupPose();
    showCue();
    numberSkeleton->setVisible(true);
    blankSkeleton->setVisible(false);
    if (placeEffects && withEffect) {
        numberSkeleton->setAnimation(kLookTrack, "place", false);
        if (app) {
            app->playSfx("tilePlace.mp3", false, 1.0f);
            app->playMediumHaptic();
        }
    }
}

std::string GameTile::prefixedSkin(const std::string& lowerWord, const std::string& capitalWord) const {
    return skinPrefix.empty() ? lowerWord : skinPrefix + capitalWord;
}

// The caller must set its flag before this call, or setTileNumber would replace the skin with that
// of number 5. The 5 is just a value in range: tileNumber stays 0.
void GameTile::showSpecial(const std::string& skin) {
    numberSkeleton->setSkin(skin);
    numberSkeleton->setSlotsToSetupPose();
    showCue();
    tileNumber = 0;
    // The special flag is already set, so this only shows the tile and plays the place effects.
    setTileNumber(5, true);
}

// Switching off only clears the flag. The star skin stays until a later call picks another, and
// the same holds for the mimic and stuck flags.
void GameTile::setStar(bool on) {
    isStar = on;
    if (on) showSpecial(prefixedSkin("star", "Star"));
}

void GameTile::setMimic(bool on) {
    isMimic = on;
    if (on) showSpecial(prefixedSkin("mimic", "Mimic"));
}

void GameTile::setStuck(bool on) {
    isStuck = on;
    if (!on) return;
    // Compactor rows mark their lost slots with a look of their own.
    bool compactor = GoalTypes::isCompactorType(boardGoalType);
    // The compactor's lock ignores the row prefix, so it looks the same in every row.
    showSpecial(compactor ? std::string("lockCompactor") : prefixedSkin("lock", "Lock"));
}

// Acts only on a change of state, so a repeated call does not restart the animation. Setting the
// flag plays "off" and clearing it plays "on".
void GameTile::setRebound(bool on) {
    if (on && !isRebound) {
        blankSkeleton->setAnimation(kReboundTrack, "off", false);
        isRebound = true;
    } else if (!on && isRebound) {
        blankSkeleton->setAnimation(kReboundTrack, "on", false);
        isRebound = false;
    }
}

// Changes the look only: tileNumber and isStuck keep their values, so the rules still see the same
// tile.
void GameTile::showLock() {
    numberSkeleton->setSkin(prefixedSkin("lock", "Lock"));
    numberSkeleton->setSlotsToSetupPose();
    showCue();
    // An empty slot of a locked row shows the lock too (its unlock empties it again).
    numberSkeleton->setVisible(true);
    blankSkeleton->setVisible(false);
}

void GameTile::showUnlock() {
    numberSkeleton->setSkin(prefixedSkin("unlock", "Unlock"));
    numberSkeleton->setSlotsToSetupPose();
    showCue();
}

void GameTile::setComplete(const std::string& suffix) {
    // Clearing the tracks stops a running animation but leaves the pose it had reached, hence the
    // return to the set-up pose before the new skin goes on.
    numberSkeleton->clearTracks();
    numberSkeleton->setToSetupPose();
    numberSkeleton->update(0.0f);
    // The suffix follows the whole word: prefix "blue" and suffix "2" give "blueComplete2".
    numberSkeleton->setSkin(prefixedSkin("complete", "Complete") + suffix);
    numberSkeleton->setSlotsToSetupPose();
    showCue();
    blankSkeleton->setVisible(false);
    numberSkeleton->setVisible(true);
}

// Only the blank is recoloured at once. The number skeleton takes up the prefix the next time a
// skin is chosen for it.
void GameTile::setSkinPrefix(const std::string& prefix) {
    skinPrefix = prefix;
    blankSkeleton->setSkin(prefix);
    blankOverlay->setSkin("grey");
    showCue();
}

void GameTile::setColourCue(bool on) {
    colourCue = on;
    showCue();
    // Off: back to the set-up pose, whose cue slot is empty.
    if (!on) {
        numberSkeleton->setAttachment(kCueSlot, "");
        blankSkeleton->setAttachment(kCueSlot, "");
    }
}

std::string GameTile::cueShown() const {
    if (!colourCue) return {};
    const engine::SkeletonAnimation* layer =
        numberSkeleton->isVisible() ? numberSkeleton : (blankSkeleton->isVisible() ? blankSkeleton : nullptr);
    // A skin without the cue (a special centre tile, the grey cover) shows none.
    if (!layer || layer->getAttachmentName(kCueSlot).empty()) return {};
    // A row prefix decides the shape whichever layer is showing. Without one, only the number
    // layer has a cue, taken from tileNumber.
    if (!skinPrefix.empty()) return colourcue::rowShape(skinPrefix);
    return layer == numberSkeleton ? colourcue::signShape(tileNumber) : std::string();
}

// Sets both layers, because either may become visible later without another call.
void GameTile::showCue() {
    if (!colourCue) return;
    // The skins carry the cue under one attachment name; the set-up pose leaves it off.
    numberSkeleton->setAttachment(kCueSlot, kCueSlot);
    blankSkeleton->setAttachment(kCueSlot, kCueSlot);
}

void GameTile::setTileColor(engine::Color3B colour) {
    tileColor = colour;
    scoreLabel->setColor(colour);
}

// --- Effects ------------------------------------------------------------------------------------

void GameTile::showScoreTag(int value) {
    // Perfection shows a tick for a non-zero value and a cross for 0, and clearance a smiley
    // whatever the value. Other goals show the number, with a plus in front for survival: 30
    // becomes "+30".
    int goalType = boardGoalType;
    engine::Node* tag = nullptr;
    if (GoalTypes::isPerfectionType(goalType) || GoalTypes::isClearanceType(goalType)) {
        const char* frame = "scoreSmiley.png";
        if (GoalTypes::isPerfectionType(goalType)) frame = value != 0 ? "scoreTick.png" : "scoreCross.png";
        scoreTagSprite->setSpriteFrame(frame);
        scoreTagSprite->setScale(scoreTagScale);
        tag = scoreTagSprite;
    } else {
        std::string text = std::to_string(value);
        if (GoalTypes::isSurvivalType(goalType)) text = "+" + text;
        scoreLabel->setString(text);
        scoreLabel->setScale(scoreLabelScale);
        tag = scoreLabel;
    }

    // The layers are moved while the tile node stays put, so the tag has to fetch the blank's
    // current position each time.
    tag->setPosition(blankSkeleton->getPosition());
    tag->setOpacity(255);
    // The tag doubles in size over 0.75 s, rests for 0.25 s and fades in 0.2 s, ending after 1.2
    // s.
    tag->runAction(engine::sequence(engine::scaleBy(0.75, 2.0f), engine::delayTime(0.25),
                                    engine::fadeOut(0.2), engine::callFunc([this] { stopLabelActions(); })));

    blankSkeleton->setAnimation(kLookTrack, "hide", false);
    // The one-second delay brings the blank back as the tag starts to fade (0.75 + 0.25).
    blankSkeleton->addAnimation(kLookTrack, "unhide", false, 1.0f);
}

void GameTile::stopLabelActions() {
    scoreLabel->stopAllActions();
    scoreTagSprite->stopAllActions();
}

void GameTile::startPulse() {
    // Remembers the resting scale for stopPulse, so call this while the tile is at rest. A base of
    // 0.4 swings between 0.4 and 0.44.
    pulseBaseScale = numberSkeleton->getScaleX();
    numberSkeleton->runAction(engine::repeatForever(
        engine::sequence(engine::scaleTo(0.3, 1.1f * pulseBaseScale), engine::scaleTo(0.3, pulseBaseScale))));
}

void GameTile::stopPulse() {
    // Ends every action on the number layer, a running move included, not just the pulse.
    numberSkeleton->stopAllActions();
    numberSkeleton->setScale(pulseBaseScale);
}

void GameTile::hideWithBlank(bool cover) {
    if (cover) {
        // A second cover must not save the hidden state over the real one.
        if (blankOverlay->isVisible()) return;
        blankOverlay->setVisible(true);
        savedBlankVisible = blankSkeleton->isVisible();
        savedNumberVisible = numberSkeleton->isVisible();
        blankSkeleton->setVisible(false);
        numberSkeleton->setVisible(false);
    } else {
        blankOverlay->setVisible(false);
        // Visibility changed by other calls during the cover is overwritten here by the saved
        // state, unless resetBlankVisibles has replaced that state.
        blankSkeleton->setVisible(savedBlankVisible);
        numberSkeleton->setVisible(savedNumberVisible);
    }
}

// Nothing changes on screen until the next uncover reads these values.
void GameTile::resetBlankVisibles() {
    savedBlankVisible = true;
    savedNumberVisible = false;
}

// --- Layout -------------------------------------------------------------------------------------

void GameTile::setAllTilesScale(float scale) {
    blankSkeleton->setScale(scale);
    numberSkeleton->setScale(scale);
    blankOverlay->setScale(scale);
}

void GameTile::setAllTilesPos(float x, float y) {
    setAllTilesPos(engine::Vec2(x, y));
}

void GameTile::setAllTilesPos(engine::Vec2 position) {
    blankSkeleton->setPosition(position);
    numberSkeleton->setPosition(position);
    blankOverlay->setPosition(position);
}

void GameTile::moveAndScaleAllTiles(float x, float y, float scale, float duration) {
    for (engine::Node* layer :
         {static_cast<engine::Node*>(blankSkeleton), static_cast<engine::Node*>(numberSkeleton),
          static_cast<engine::Node*>(blankOverlay)}) {
        // An earlier move or pulse would otherwise keep changing the same position or scale as the
        // new actions.
        layer->stopAllActions();
        layer->runAction(
            engine::spawn(engine::moveTo(duration, engine::Vec2(x, y)), engine::scaleTo(duration, scale)));
    }
}

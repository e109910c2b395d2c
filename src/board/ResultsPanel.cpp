// The results panel: what the game achieved, the best score of endless play, the buttons, and
// the reports and records a result makes.

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "board/ResultsPanel.h"
#include "board/SceneLayout.h"

#include "board/BoardView.h"
#include "board/Hud.h"
#include "daily/DailyChallenges.h"
#include "engine/core/Action.h"
#include "engine/core/Random.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/GamesServices.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "host/CrossPlat.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"
#include "saved/SavedState.h"
#include "tile/GameTile.h"

namespace {

using scenelayout::ratio;

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kShadowFont = "11FontShadow.fnt";
constexpr const char* kPlainFont = "11FontNoShadow.fnt";

// The HUD's fade takes as long as kSlideDelay, so in endless play the score starts its slide
// together with the other results elements. Changing one without the other puts them out of step.
constexpr double kHudFadeSeconds = 0.5;
// Results elements slide in this long after the game ends.
constexpr double kSlideDelay = 0.5;
// Matches the 0.2 s wait before the skew swings back in gameoverUIMovement, so an element starts
// to straighten just as it arrives.
constexpr double kSlideSeconds = 0.2;
constexpr float kSlideSkew = 10.0f;
constexpr float kTitleFitOfWindow = 0.9f;
constexpr float kResultsMultiColourPeriod = 0.5f;
constexpr engine::Color3B kRed{255, 0, 0};

// Endless scores that earn a mode's achievements, in the order they are earned.
constexpr int kGoodScore = 50000;
constexpr int kGreatScore = 100000;
constexpr int kAmazingScore = 200000;

// What one endless mode stores and reports under: the goal type that keys its best score, and the
// names given to the games services for its leaderboard and its three score achievements.
struct EndlessBoard {
    int bestType; // goal type whose best score is stored
    const char* leaderboard;
    const char* good;
    const char* great;
    const char* amazing;
};

// Any type other than Detonator and Rebound falls through to the classic row and shares the
// ScoreAttack best score, so a new endless mode needs its own case here to keep separate records.
EndlessBoard endlessBoardFor(int endlessGoalType) {
    if (endlessGoalType == GoalTypes::Detonator)
        return {GoalTypes::Detonator, "detonator", "detonatorGood", "detonatorGreat", "detonatorAmazing"};
    if (endlessGoalType == GoalTypes::Rebound)
        return {GoalTypes::Rebound, "rebound", "reboundGood", "reboundGreat", "reboundAmazing"};
    return {GoalTypes::ScoreAttack, "classic", "classicGood", "classicGreat", "classicAmazing"};
}

} // namespace

namespace {
constexpr float kBestCaptionFitOfTab = 0.85f;
// How far a node's box reaches above its position (the same wherever the node is placed).
float topAbovePosition(const engine::Node* node) {
    // The difference depends on anchor and scale but not on place: a box 40 high gives 40 when
    // anchored at its foot and 20 when anchored at its middle. Callers can therefore measure a
    // node before moving it.
    return node->getBoundingBox().getMaxY() - node->getPositionY();
}
} // namespace

// The move is relative to where the node stands when this is called, so the node must already be
// parked one window width left of its final place. With a window 400 wide, a title parked at x
// -200 ends at 200. A second call would carry it another width to the right.
void ResultsPanel::gameoverUIMovement(engine::Node* node) {
    if (!node) return;
    // The node leans one way while it travels, swings to the opposite lean in 0.15 s and settles
    // upright in 0.1 s. Skew and move run as separate actions side by side, 0.45 s in all.
    node->setSkewX(-kSlideSkew);
    node->runAction(engine::sequence(engine::delayTime(0.2), engine::skewTo(0.15, kSlideSkew, 0.0f),
                                     engine::skewTo(0.1, 0.0f, 0.0f)));
    node->runAction(
        engine::moveTo(kSlideSeconds, node->getPosition() + engine::Vec2(view_.winSize.width, 0.0f)));
}

// Builds the elements off screen, lets the endless or campaign half finish them, then schedules
// their slides. The best-score elements come first because showEndlessResults writes into
// bestValueLabel, and the title must exist before either half is called.
void ResultsPanel::buildResultsPanel() {
    const float w = view_.winSize.width;
    // One window width left of the middle, so the slide ends with the element centred.
    const float x0 = -0.5f * w;
    const engine::Vec2 c = view_.boardCentre;
    const float tileW = view_.tileSize.width;
    const float tileH = view_.tileSize.height;
    // The node's position is read when the delay ends, not when this is called, so changes made to
    // it in between still count. The callback uses this panel, which must still exist by then.
    auto slideLater = [this](engine::Node* node) {
        if (!node) return;
        node->runAction(engine::sequence(engine::delayTime(kSlideDelay),
                                         engine::callFunc([this, node] { gameoverUIMovement(node); })));
    };

    if (game().endless) {
        // The best score: a caption on a tab, the number below.
        auto caption = host_.resultsApp()->createLabel(kShadowFont, host_.resultsApp()->getLS("BEST"));
        caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        if (hud_.goalCaption) caption->setScale(hud_.goalCaption->getScaleX(), hud_.goalCaption->getScaleY());
        const float firstY = c.y - 0.25f * tileH;
        caption->setPosition(x0, firstY);
        bestCaption = host_.resultsLayer().addChild(std::move(caption), 1);
        const float captionHeight = bestCaption->getBoundingBox().size.height;

        auto tab = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
        if (hud_.progressTab) tab->setScale(hud_.progressTab->getScaleX(), hud_.progressTab->getScaleY());
        tab->setColor(hud_.levelTabColour);
        tab->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        // The tab is anchored at its foot, which goes slightly below the caption's first height.
        // The caption is centred on the tab afterwards, once its final scale is known.
        tab->setPosition(x0, firstY - 0.1f * captionHeight);
        bestTab = host_.resultsLayer().addChild(std::move(tab));
        // A longer translation is narrowed to its tab, clear of the tab's rounded ends.
        const float room = kBestCaptionFitOfTab * bestTab->getBoundingBox().size.width;
        // A tab 200 wide leaves room for 170. A caption with content width 400 at scale 0.5
        // measures 200, so its scale becomes 170 / 400 = 0.425, in height as well as width. The
        // second test keeps an empty caption from dividing by zero.
        if (bestCaption->getBoundingBox().size.width > room && bestCaption->getContentSize().width > 0.0f)
            bestCaption->setScale(room / bestCaption->getContentSize().width);
        bestCaption->setPositionY(bestTab->getPositionY() + 0.5f * bestTab->getBoundingBox().size.height);

        // The digits give the label a box to measure while it is placed; showEndlessResults then
        // writes the best score into it.
        auto value = engine::Label::createWithBMFont(kPlainFont, "000000", engine::TextHAlignment::Center);
        value->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        float progressHeight = 0.0f;
        if (hud_.progressLabel) {
            value->setScale(hud_.progressLabel->getScaleX(), hud_.progressLabel->getScaleY());
            value->setColor(hud_.progressLabel->getColor());
            progressHeight = hud_.progressLabel->getBoundingBox().size.height;
        }
        value->setPosition(x0, firstY - progressHeight);
        // Below its tab, the top of its box at the tab's foot.
        value->setPositionY(bestTab->getBoundingBox().getMinY() - topAbovePosition(value.get()));
        bestValueLabel = host_.resultsLayer().addChild(std::move(value));
    }

    // Skin and pose are applied before the box is measured, because the scale that makes the
    // button one and a half tiles wide is worked out from that box.
    auto makeButton = [&](const char* skin, float x, float y) {
        auto button = engine::SkeletonAnimation::createWithBinaryFile("pauseButtons.skel", kAtlas, 1.0f);
        button->setSkin(skin);
        button->setSlotsToSetupPose();
        button->update(0.0f);
        button->setScale(ratio(1.5f * tileW, button->getBoundingBox().size.width));
        button->setPosition(x, y);
        return host_.resultsLayer().addChild(std::move(button));
    };
    const float buttonY = c.y - 2.95f * tileH;
    resultsQuitButton = makeButton("quit", c.x - 1.95f * tileW - w, buttonY);
    // A won campaign level offers the next one up to index 97; from index 98 the button restarts.
    // A won daily level offers next whatever its index, while a lost game or endless play gets
    // restart.
    const bool offerNext = game().won && !game().endless && (game().levelIndex < 98 || game().daily);
    resultsNextButton = makeButton(offerNext ? "next" : "restart", c.x + 1.95f * tileW - w, buttonY);
    slideLater(resultsQuitButton);
    slideLater(resultsNextButton);

    // Endless play keeps this text; showCampaignResults replaces it, along with the title's height
    // on the screen.
    auto title = host_.resultsApp()->createLabel(kPlainFont, host_.resultsApp()->getLS("GAME_OVER"));
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    title->setColor(kRed);
    title->setScale(ratio(1.5f * tileH, title->getContentSize().height));
    title->setPosition(x0, c.y + 6.5f * tileH);
    resultsTitleLabel = host_.resultsLayer().addChild(std::move(title));

    if (game().endless) {
        showEndlessResults(resultsTitleLabel);
        slideLater(bestCaption);
        slideLater(bestTab);
        slideLater(bestValueLabel);
    } else {
        // This call creates resultsUnderline, so its slide can be scheduled only afterwards;
        // before the call the pointer is null and slideLater would skip it.
        showCampaignResults(resultsTitleLabel);
        slideLater(resultsUnderline);
    }
    // Copied after both branches, since the campaign branch changes the label's text.
    resultsTitle = resultsTitleLabel->getString();
    slideLater(resultsTitleLabel);
}

// Reuses the HUD's own progress elements for the score just made, saves and reports that score,
// then fits the title to the window. It expects buildResultsPanel to have made the best-score
// label.
void ResultsPanel::showEndlessResults(engine::Label* title) {
    const float x0 = -0.5f * view_.winSize.width;
    const float y = view_.boardCentre.y + 2.5f * view_.tileSize.height;
    const float captionHeight = hud_.goalCaption ? hud_.goalCaption->getBoundingBox().size.height : 0.0f;
    // The game's own score moves to the middle, above the best.
    auto moveToMiddle = [this](engine::Node* node, engine::Vec2 place) {
        if (!node) return;
        // The jump to the parking place happens while the node is invisible. The zero-length fade
        // then restores its opacity at once, as it would otherwise slide in unseen.
        node->runAction(engine::sequence(engine::fadeOut(kHudFadeSeconds), engine::place(place),
                                         engine::fadeIn(0.0),
                                         engine::callFunc([this, node] { gameoverUIMovement(node); })));
    };
    // The number keeps its place; its tab stands on the number's box and the caption sits in the
    // tab's middle, as in the HUD.
    float numberTop = y + 0.4f * captionHeight;
    if (hud_.progressLabel) {
        // With a number 40 high anchored at its foot, numberY is y - 40 and numberTop is y.
        // Without a number label, the starting value of numberTop serves the tab and caption
        // instead.
        const float numberY = y - hud_.progressLabel->getBoundingBox().size.height;
        numberTop = numberY + topAbovePosition(hud_.progressLabel);
        moveToMiddle(hud_.progressLabel, engine::Vec2(x0, numberY));
    }
    float tabMiddle = numberTop + 0.5f * captionHeight;
    if (hud_.progressTab) {
        // The target is where the box's middle should be, so the offset from middle to position is
        // added. For a tab 60 high anchored at its foot and numberTop at 100, tabMiddle is 130 and
        // the position becomes 130 - 30 = 100.
        const engine::Rect tab = hud_.progressTab->getBoundingBox();
        tabMiddle = numberTop + 0.5f * tab.size.height;
        moveToMiddle(hud_.progressTab,
                     engine::Vec2(x0, tabMiddle + hud_.progressTab->getPositionY() - tab.getMidY()));
    }
    if (hud_.goalCaption) {
        // Stopped before measuring, so that no earlier action on the caption changes its box or
        // runs against the fade and slide.
        hud_.goalCaption->stopAllActions();
        const engine::Rect caption = hud_.goalCaption->getBoundingBox();
        moveToMiddle(hud_.goalCaption,
                     engine::Vec2(x0, tabMiddle + hud_.goalCaption->getPositionY() - caption.getMidY()));
    }

    const int score = board_.score.goalProgress;
    const EndlessBoard endless = endlessBoardFor(host_.resultsApp()->endlessGoalType);
    // A score equal to the stored best writes nothing. With 48000 stored and 52000 scored, the new
    // best is saved and best is raised too, so the label shows 52000.
    int best = SavedState::bestScore(endless.bestType);
    if (best < score) {
        // Flushed at once: a best that waits for the next flush is lost if the app is killed.
        SavedState::setBestScore(endless.bestType, score);
        best = score;
    }
    if (bestValueLabel) bestValueLabel->setString(std::to_string(best));

    engine::GamesServices& services = engine::gamesServices();
    // Submitted even when it is below the stored best.
    services.submitScore(endless.leaderboard, score);
    // The tiers add up: 120000 unlocks good and great but not amazing, and a score exactly on a
    // threshold earns it.
    if (score >= kGoodScore) {
        services.unlockAchievement(endless.good);
        if (score >= kGreatScore) {
            services.unlockAchievement(endless.great);
            if (score >= kAmazingScore) services.unlockAchievement(endless.amazing);
        }
    }

    // The scale is set from the unscaled content width. In a window 400 wide the limit is 360, so
    // a title with content width 900 at scale 0.5 measures 450 and drops to 0.4.
    const float width = title->getBoundingBox().size.width;
    const float limit = kTitleFitOfWindow * view_.winSize.width;
    if (width > limit) title->setScale(ratio(limit, title->getContentSize().width));
}

// Here the HUD's progress elements just fade away. The rest is order-sensitive: the underline is
// sized from the short result word, the final text is set, and only then are both checked against
// the bottom row.
void ResultsPanel::showCampaignResults(engine::Label* title) {
    const float x0 = -0.5f * view_.winSize.width;
    for (engine::Node* node :
         {static_cast<engine::Node*>(hud_.goalCaption), static_cast<engine::Node*>(hud_.progressTab),
          static_cast<engine::Node*>(hud_.progressLabel)}) {
        if (!node) continue;
        node->stopAllActions();
        node->runAction(engine::fadeOut(kHudFadeSeconds));
    }

    auto underline = engine::Sprite::createWithSpriteFrameName("tabRectangleUnderline.png");
    const engine::Size underlineContent = underline->getContentSize();
    title->setScale(title->getScaleX() * 0.925f);
    underline->setScaleY(ratio(title->getBoundingBox().size.height * 0.112f, underlineContent.height));
    title->setAlignment(engine::TextHAlignment::Center);
    // The underline's width is measured from this short word. The longer text set further down
    // does not change it, so moving the measurement below that text would change the underline's
    // length.
    title->setString(host_.resultsApp()->getLS(game().won ? "COMPLETE" : "FAILED"));
    title->setPositionY(view_.boardCentre.y + view_.tileSize.height);
    underline->setScaleX(ratio(title->getBoundingBox().size.width * 0.915f, underlineContent.width));

    const std::string name = CrossPlat::levelName(game().levelIndex);
    const int score = board_.score.goalProgress;
    if (game().won) {
        std::string text;
        if (game().daily) {
            // Records the daily level and returns the count shown in the title, so this call must
            // stay on the won path.
            const int completed =
                host_.resultsApp()->dailyProgress.completeLevel(host_.resultsApp()->currentLevelIndex);
            text = host_.resultsApp()->getLSFormatted("DAILY_COMPLETE", completed);
        } else {
            // Level indices start at 0, so index 4 reads as level 5.
            text = host_.resultsApp()->getLSFormatted("LEVEL_COMPLETE", game().levelIndex + 1);
        }
        title->setString(text);
        if (host_.resultsApp()->crossPlat) host_.resultsApp()->crossPlat->levelComplete(name, score);
    } else {
        title->setString(host_.resultsApp()->getLS(game().daily ? "DAILY_FAILED" : "LEVEL_FAILED"));
        if (host_.resultsApp()->crossPlat) host_.resultsApp()->crossPlat->levelFailed(name, score);
    }

    // Ownership passes to the layer here; from this point the sprite is reached through
    // resultsUnderline, as the local pointer has been moved from.
    resultsUnderline = host_.resultsLayer().addChild(std::move(underline));
    // The title is already red from buildResultsPanel, so a loss needs to colour the underline
    // alone.
    if (game().won) {
        host_.tintThroughRows(title, kResultsMultiColourPeriod);
        host_.tintThroughRows(resultsUnderline, kResultsMultiColourPeriod);
    } else {
        resultsUnderline->setColor(kRed);
    }
    // Reads the boxes as they are at the time of the call, so it must run again after any change
    // to the title's scale. A title 100 high at y 500 with an underline 12 high puts the underline
    // at 500 - 50 - 15 = 435.
    auto placeUnderline = [this, title, x0] {
        resultsUnderline->setPosition(x0, title->getPositionY() - 0.5f * title->getBoundingBox().size.height -
                                              1.25f * resultsUnderline->getBoundingBox().size.height);
    };
    placeUnderline();

    // No wider than the bottom row.
    if (view_.rowDown.size() >= 7) {
        // Slot 0 of the bottom row lies to the right of slot 6, hence first minus last. With slot
        // 0 at x 700, 80 wide, and slot 6 at x 100, the limit is 700 - 40 - 100 = 560.
        const engine::SkeletonAnimation* first = view_.rowDown[0]->numberSkeleton;
        const engine::SkeletonAnimation* last = view_.rowDown[6]->numberSkeleton;
        const float limit =
            first->getPositionX() - 0.5f * first->getBoundingBox().size.width - last->getPositionX();
        const float width = title->getBoundingBox().size.width;
        // A limit of zero or less gives no usable width and leaves the title as it is.
        if (limit > 0.0f && width > limit) {
            const float oldScale = title->getScaleX();
            const float newScale = ratio(limit, title->getContentSize().width);
            title->setScale(newScale);
            // The underline narrows by the same factor as the title: from scale 0.5 to 0.4 it
            // keeps 0.8 of its width. Its thickness stays, but the title is now lower in height,
            // so the underline is placed again.
            resultsUnderline->setScaleX(resultsUnderline->getScaleX() * ratio(newScale, oldScale));
            placeUnderline();
        }
    }
}

// The daily-training page: today's three daily levels with their ticks, the streak, the month
// calendar, and the date check that opens the page.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "daily/DailyCalendar.h"
#include "daily/DailyChallenges.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "handover/SceneHandOver.h"
#include "host/CrossPlat.h"
#include "menus/MenuLayout.h"
#include "menus/TitleScene.h"

using menus::contentCentre;
using menus::heightOf;
using menus::ratio;
using menus::widthOf;

namespace {

constexpr float headerLabelRaise = 0.045f; // of the header's width, as on the title page
constexpr float trainingTileScale = 1.25f; // × the background's base scale
constexpr const char* trainingTileImage = "bgBrainTraining.png";

constexpr float captionScaleOfLevels = 0.9f; // × the LEVELS caption's x-scale
constexpr float captionFit = 0.9f;           // of the button's content width
constexpr engine::Color3B calendarButtonColour{249, 218, 3};
constexpr float dailyRowStep = 1.45f;     // button heights between rows
constexpr float tickWidthOfSquare = 0.5f; // of the square's content width
constexpr float pairShift = 0.75f;        // square widths to the left, centring button and square
constexpr uint8_t tickOffOpacity = 35;
// Stands in until updateTrainingElements writes the real count. The streak label's scale is worked
// out from this text's height and is not computed again when the string changes.
constexpr const char* streakPlaceholder = "STREAK: 11 DAYS";
constexpr float streakHeightOfButton = 0.75f;
// Comes to 1.2325. The 1.45 equals dailyRowStep but is written out here, so a change to the row
// step does not carry over to the streak line.
constexpr float streakDrop = 1.45f * 0.85f; // daily 3 heights below it
constexpr engine::Color3B streakColour{191, 120, 248};

// Calendar.
constexpr int calendarZOrder = 10;
constexpr float cellScale = 1.15f; // × tabScale
constexpr int daysPerWeek = 7;
// Leaves a gap of 0.15 cell widths between neighbouring cells, in both directions.
constexpr float cellStep = 1.15f;       // cell widths between columns and rows
// The seven column centres run from -3.5 to -3.5 + 6 × 1.15 = 3.4 cell widths around the screen's
// centre, so this value has to change along with cellStep or daysPerWeek to keep the grid centred.
constexpr float gridLeft = 3.5f;        // cell widths left of the centre
constexpr float gridRaise = 0.3f;       // daily 3 heights
constexpr float gridTop = 3.0f;         // cell widths above that
constexpr float badgeRaise = 0.765f;    // of the badge's content height
constexpr float dayNumberHeight = 0.8f; // of the cell's height
constexpr float dayNumberWidth = 0.72f; // of the cell's width, at most: two digits fit too
constexpr engine::Color3B openDayColour{8, 254, 222};
constexpr engine::Color3B completeDayColour{73, 250, 64};
constexpr engine::Color3B todayColour{200, 200, 200};

// Both tables are indexed from 0, while goalTypeOf and dailyLevelPressed take slots counted from
// 1; hence the k + 1 wherever the two meet.
const char* const dailyCaptionKeys[TitleScene::dailySlotCount] = {"DAILY_1", "DAILY_2", "DAILY_3"};
const char* const dailyButtonNames[TitleScene::dailySlotCount] = {"dailyLevelButton1", "dailyLevelButton2",
                                                                  "dailyLevelButton3"};

// The week row of day index i: one more for each of 6, 13, 20 and 27 that i exceeds.
int weekRowOf(int dayIndex) {
    // Index 6 (the 7th) gives row 0, index 7 gives row 1 and index 28 gives row 4. For a month's
    // indices this equals i / 7, which keeps it in step with the column, i % daysPerWeek.
    int row = 0;
    for (int lastOfWeek : {6, 13, 20, 27})
        row += dayIndex > lastOfWeek ? 1 : 0;
    return row;
}

} // namespace

// --- Building and refreshing ----------------------------------------------------------------------

void TitleScene::buildTrainingElements() {
    // The title page's daily button, daily label and LEVELS caption must exist before this runs,
    // because their scales are read here to size the header and the captions.
    const float w = winSize.width;
    // What has to disappear behind the calendar (daily buttons, tick squares, streak) goes into
    // trainingBody; the header, back button and calendar button hang directly on the page and stay
    // visible. A new element's parent decides which group it belongs to.
    pages_.trainingPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    training_.trainingBody = pages_.trainingPage->addChild(engine::Node::create<engine::Node>());
    training_.trainingBackButton = buildBackButton(pages_.trainingPage);

    auto header = engine::Sprite::createWithSpriteFrameName("dailyButton.png");
    header->setScale(titleView_.dailyButton->getScaleX(), titleView_.dailyButton->getScaleY());
    // Lines up the top edges of header and back button. With a back button centred at y 900 and 80
    // high, the top is 940, so a header 100 high is centred at 890.
    const float backTop =
        training_.trainingBackButton->getPositionY() + heightOf(training_.trainingBackButton) / 2.0f;
    header->setPosition(w / 2.0f, backTop - heightOf(header.get()) / 2.0f);
    // The move leaves the local pointer empty, so later code reads the header through the pointer
    // addChild returns. The page owns the sprite, and the field merely refers to it; the other
    // elements built here follow the same pattern.
    training_.trainingHeader = pages_.trainingPage->addChild(std::move(header), 1);

    auto label = app->createLabel("11FontShadow.fnt", app->getLS("DAILY_BRAIN_TRAINING"));
    label->setAlignment(engine::TextHAlignment::Center);
    label->setScale(titleView_.dailyLabel->getScaleX());
    label->setPosition(training_.trainingHeader->getPositionX(),
                       training_.trainingHeader->getPositionY() +
                           headerLabelRaise * widthOf(training_.trainingHeader));
    training_.trainingHeaderLabel = pages_.trainingPage->addChild(std::move(label), 1);

    const float captionScale = captionScaleOfLevels * titleView_.levelsLabel->getScaleX();
    // The caption becomes a child of its button and is placed in the button's own coordinates, so
    // it follows when the daily buttons are shifted further down. Its scale multiplies with the
    // button's.
    auto addCaption = [&](engine::Sprite* button, const char* key) {
        auto caption = app->createLabel("11FontShadow.fnt", app->getLS(key));
        caption->setAlignment(engine::TextHAlignment::Center);
        caption->setScale(captionScale);
        caption->setPosition(contentCentre(button));
        engine::Label* placed = button->addChild(std::move(caption), 1);
        boundLabelToNode(placed, button, captionFit);
        return placed;
    };

    // The centre lies one full button height under the header's bottom edge, which leaves a gap of
    // half a button height between them.
    auto progress = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
    progress->setScale(training_.trainingBackButton->getScaleX());
    progress->setColor(calendarButtonColour);
    progress->setPosition(w / 2.0f, training_.trainingHeader->getPositionY() -
                                        heightOf(training_.trainingHeader) / 2.0f - heightOf(progress.get()));
    training_.calendarButton = pages_.trainingPage->addChild(std::move(progress), 1);
    addShadowToButton(training_.calendarButton, pages_.trainingPage, "tabRectangleShadow.png");
    training_.calendarLabel = addCaption(training_.calendarButton, "PROGRESS");

    // Zero means not yet measured. The first pass of the loop replaces it, and the later passes
    // reuse that value.
    float tickScale = 0.0f;
    // Each row is placed from the one before it, starting at the calendar button. As all the
    // buttons share one image and scale, the rows land 1.45, 2.9 and 4.35 button heights below it.
    // Just the y of this pointer is used, so the sideways shift does not build up.
    engine::Sprite* above = training_.calendarButton;
    for (int k = 0; k < dailySlotCount; ++k) {
        const size_t slot = static_cast<size_t>(k);
        auto button = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
        button->setScale(training_.calendarButton->getScaleX());
        button->setPosition(w / 2.0f, above->getPositionY() - dailyRowStep * heightOf(button.get()));
        // Unknown daily levels (-1) take the goal types' fallback colour.
        button->setColor(getColourForGoalType(app->dailyProgress.goalTypeOf(k + 1)));
        engine::Sprite* placed = training_.trainingBody->addChild(std::move(button), 1);
        training_.dailyLevelLabels[slot] = addCaption(placed, dailyCaptionKeys[slot]);

        auto square = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
        square->setScale(placed->getScale());
        square->setColor(placed->getColor());
        square->setPosition(placed->getPositionX() + widthOf(placed) / 2.0f + widthOf(square.get()),
                            placed->getPositionY());
        engine::Sprite* tickSquare = training_.trainingBody->addChild(std::move(square), 1);

        auto tick = engine::Sprite::createWithSpriteFrameName("scoreTick.png");
        // Daily 1's tick sets the size the other two share.
        if (tickScale <= 0.0f)
            tickScale =
                ratio(tickWidthOfSquare * tickSquare->getContentSize().width, tick->getContentSize().width);
        // The tick is a child of the square, so this scale is relative to the square's unscaled
        // content size and the square's own scale applies on top.
        tick->setScale(tickScale);
        tick->setPosition(contentCentre(tickSquare));
        training_.ticks[slot] = tickSquare->addChild(std::move(tick));

        // Caption and tick are already attached as children and move along. The shadow is handed
        // the body as its parent, not the button, so it is added after the button has reached its
        // final position.
        const float shift = pairShift * widthOf(tickSquare);
        placed->setPositionX(placed->getPositionX() - shift);
        tickSquare->setPositionX(tickSquare->getPositionX() - shift);
        addShadowToButton(placed, training_.trainingBody, "tabRectangleShadow.png");

        // An open level keeps its tick as a faint black mark, at opacity 35 of 255, rather than
        // losing it; updateTrainingElements can then switch it on or off without creating sprites.
        if (!app->dailyProgress.dailyCompleted[slot]) {
            training_.ticks[slot]->setColor(engine::Color3B::black());
            training_.ticks[slot]->setOpacity(tickOffOpacity);
        }
        training_.dailyLevelButtons[slot] = placed;
        training_.tickSquares[slot] = tickSquare;
        above = placed;
    }

    engine::Sprite* third = training_.dailyLevelButtons[dailySlotCount - 1];
    auto streak = app->createLabel("11FontNoShadow.fnt", streakPlaceholder);
    streak->setAlignment(engine::TextHAlignment::Center);
    streak->setScale(ratio(streakHeightOfButton * heightOf(third), streak->getContentSize().height));
    streak->setColor(streakColour);
    streak->setPosition(w / 2.0f, third->getPositionY() - streakDrop * heightOf(third));
    training_.streakLabel = training_.trainingBody->addChild(std::move(streak), 1);

    // The date answers run the transition on whichever title scene is running.
    daily::onTrainingTransition = [](engine::Scene& scene) {
        // The handler captures nothing and works on the scene it is given, so it does not depend
        // on the TitleScene that installed it still existing. Any other kind of scene fails the
        // cast and is ignored.
        if (auto* title = dynamic_cast<TitleScene*>(&scene)) title->finishTrainingTransition();
    };
    // The page stays hidden until finishTrainingTransition shows it.
    pages_.trainingPage->setVisible(false);
}

// Brings the built page in line with the current daily progress without moving or rescaling
// anything. Both tick states are written out, so a tick that was on goes back to faint when the
// daily levels are no longer complete.
void TitleScene::updateTrainingElements() {
    for (int k = 0; k < dailySlotCount; ++k) {
        const size_t slot = static_cast<size_t>(k);
        if (engine::Sprite* tick = training_.ticks[slot]) {
            const bool done = app->dailyProgress.dailyCompleted[slot];
            // White as a tint leaves the image's own colours unchanged, which undoes the black of
            // the open state.
            tick->setColor(done ? engine::Color3B::white() : engine::Color3B::black());
            tick->setOpacity(done ? 255 : tickOffOpacity);
        }
        const engine::Color3B colour = getColourForGoalType(app->dailyProgress.goalTypeOf(k + 1));
        if (training_.dailyLevelButtons[slot]) training_.dailyLevelButtons[slot]->setColor(colour);
        if (training_.tickSquares[slot]) training_.tickSquares[slot]->setColor(colour);
    }
    // The form for the count, checked before the number goes in (formatLocalisedCount), cut to size.
    if (training_.streakLabel)
        training_.streakLabel->setString(
            app->getLSCounted("STREAK_COUNT", app->dailyProgress.getCurrentStreak(false)));
}

// --- The date check -------------------------------------------------------------------------------

void TitleScene::changeToTraining() {
    // The page opens when the host's answer has been processed (finishTrainingTransition).
    if (app->crossPlat) app->crossPlat->checkCalendarDate();
}

// Second half of changeToTraining, reached through daily::onTrainingTransition. The hourglass goes
// first because both outcomes need it gone. Without a ready date the method returns before
// touching any page or the background, so the player stays where they were.
void TitleScene::finishTrainingTransition() {
    app->removeHourglass();
    if (!app->dailyProgress.calendarDateReady) {
        if (app->crossPlat) app->crossPlat->showNoInternetToast();
        return;
    }
    // The page opens on its daily levels, never under a calendar left open.
    if (training_.calendarNode) hideCalendar();
    // The progress may have changed since the page was built or last shown, so ticks, colours and
    // streak are refreshed on each opening.
    updateTrainingElements();
    showOnly(pages_.trainingPage);
    if (training_.trainingBody) training_.trainingBody->setVisible(true);
    // The scale is taken from the base value rather than the current one, so opening the page
    // repeatedly does not enlarge the tiles further.
    background.setTileImage(trainingTileImage, trainingTileScale * background.bgTileBaseScale);
}

// --- The calendar ---------------------------------------------------------------------------------

void TitleScene::showCalendar() {
    // calendarNode being set is what marks the calendar as open. Closing a previous one first also
    // empties calendarCells, so the cells are not listed twice. The new node is a child of the
    // scene, not of trainingPage: hiding the page does not hide it, and it has to be closed
    // through hideCalendar.
    if (training_.calendarNode) hideCalendar();
    training_.calendarNode = addChild(engine::Node::create<engine::Node>(), calendarZOrder);

    const int days = app->dailyProgress.getDaysForMonth();
    const engine::Sprite* third = training_.dailyLevelButtons[dailySlotCount - 1];
    const float y0 = third ? third->getPositionY() : winSize.height / 2.0f;
    const float h3 = heightOf(third);
    // Every day at one size: the height rule, unless the widest number would leave its square.
    std::vector<std::unique_ptr<engine::Label>> numbers;
    // The labels are all created and measured before any cell is placed, since the shared scale
    // depends on the widest and the tallest of them.
    float widestNumber = 0.0f, numberHeight = 0.0f;
    for (int i = 0; i < days; ++i) {
        numbers.push_back(engine::Label::createWithBMFont("11FontNoShadow.fnt", std::to_string(i + 1),
                                                          engine::TextHAlignment::Center));
        widestNumber = std::max(widestNumber, numbers.back()->getContentSize().width);
        numberHeight = std::max(numberHeight, numbers.back()->getContentSize().height);
    }
    // Unscaled size from a throwaway sprite: the numbers become children of their cells, so their
    // scale is relative to this and not to the size on screen.
    const engine::Size cellSize =
        engine::Sprite::createWithSpriteFrameName("tabSquare.png")->getContentSize();
    // For a cell of 100 × 100, a tallest number of 60 and a widest of 90, the height rule gives 80
    // / 60 = 1.33 and the width rule 72 / 90 = 0.8; the smaller, 0.8, is used for all days.
    const float numberScale = std::min(ratio(dayNumberHeight * cellSize.height, numberHeight),
                                       ratio(dayNumberWidth * cellSize.width, widestNumber));
    for (int i = 0; i < days; ++i) {
        auto cell = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
        cell->setScale(app->tabScale * cellScale);
        const float f = widthOf(cell.get());
        const int column = i % daysPerWeek;
        const int row = weekRowOf(i);
        // The 10th has index 9, so column 2 and row 1: its x is -3.5 + 2 × 1.15 = -1.2 cell widths
        // from the centre, its y 3.0 - 1.15 = 1.85 cell widths above the raised base line. The 1st
        // takes the first column whatever its weekday.
        cell->setPosition(winSize.width / 2.0f - gridLeft * f + cellStep * f * static_cast<float>(column),
                          y0 + gridRaise * h3 + gridTop * f - cellStep * f * static_cast<float>(row));

        const size_t index = static_cast<size_t>(i);
        // The record may be shorter than the month; days beyond its end count as not complete, as
        // does any value other than 1.
        const bool complete =
            index < app->dailyProgress.monthProgress.size() && app->dailyProgress.monthProgress[index] == 1;
        cell->setColor(openDayColour);
        // Completion is tested before today, so once today's entry is complete its cell shows the
        // complete colour and badge instead of the today colour.
        if (complete) {
            cell->setColor(completeDayColour);
            auto badge = engine::Sprite::createWithSpriteFrameName("levelCompleteBadge.png");
            const engine::Size badgeSize = badge->getContentSize();
            badge->setScale(1.0f);
            // In the cell's own coordinates: the badge's right edge meets the cell's right edge,
            // and its centre is 0.765 badge heights above the bottom. A 40 × 40 badge in a cell
            // 100 wide sits at (80, 30.6).
            badge->setPosition(cell->getContentSize().width - badgeSize.width / 2.0f,
                               badgeRaise * badgeSize.height);
            cell->addChild(std::move(badge));
        } else if (i + 1 == app->dailyProgress.calendarDay) {
            cell->setColor(todayColour);
        }

        std::unique_ptr<engine::Label> number = std::move(numbers[index]);
        number->setScale(numberScale);
        number->setPosition(contentCentre(cell.get()));
        cell->addChild(std::move(number));
        training_.calendarCells.push_back(training_.calendarNode->addChild(std::move(cell)));
    }
    // Besides clearing the space for the grid, this is what tapTrainingPage and
    // addTrainingControls check to leave the daily buttons out.
    if (training_.trainingBody) training_.trainingBody->setVisible(false);
}

// The cells belong to the node and go with it, so the pointers in calendarCells are dropped in the
// same call. With no calendar open, it just makes the daily levels visible again.
void TitleScene::hideCalendar() {
    if (training_.calendarNode) training_.calendarNode->removeFromParent();
    training_.calendarNode = nullptr;
    training_.calendarCells.clear();
    if (training_.trainingBody) training_.trainingBody->setVisible(true);
}

// --- Taps -----------------------------------------------------------------------------------------

void TitleScene::dailyLevelPressed(int slot) {
    // The slot counts from 1, as tapTrainingPage passes it. If the selection is refused, no scene
    // change is attempted.
    if (!app->selectDailySlot(slot)) return;
    // Staying here with the daily flag set would make the next campaign level count as a daily.
    if (!handover::startGameScene()) app->isDailyMode = false;
}

// The first control hit takes the tap and ends the method, so the order of the tests matters. The
// day cells have no action of their own: a tap on one that misses the buttons falls through to the
// end and closes the calendar.
void TitleScene::tapTrainingPage(engine::Vec2 p) {
    if (isHit(training_.trainingBackButton, p)) {
        // The back button goes back one step at a time, from the calendar to the daily levels and
        // from there to the title. Which step applies is settled at the tap, not when the press
        // action runs.
        if (training_.calendarNode)
            buttonPress(training_.trainingBackButton, [this] { hideCalendar(); });
        else
            buttonPress(training_.trainingBackButton, [this] { changeToTitle(); });
        return;
    }
    // The calendar hides the daily buttons; a hidden button must not start a level.
    if (training_.trainingBody && training_.trainingBody->isVisible()) {
        for (int k = 0; k < dailySlotCount; ++k) {
            engine::Sprite* button = training_.dailyLevelButtons[static_cast<size_t>(k)];
            if (!isHit(button, p)) continue;
            // Copied into the lambda by value, because the loop variable is gone once this method
            // returns.
            const int slot = k + 1;
            buttonPress(button, [this, slot] { dailyLevelPressed(slot); });
            return;
        }
    }
    if (isHit(training_.calendarButton, p)) {
        // Unlike the back button, this reads the calendar's state inside the action, so it toggles
        // whatever is open when the action runs.
        buttonPress(training_.calendarButton, [this] {
            if (training_.calendarNode)
                hideCalendar();
            else
                showCalendar();
        });
        return;
    }
    // Anywhere else closes an open calendar at once, without a press.
    if (training_.calendarNode) hideCalendar();
}

// Appends the page's controls by name, leaving out those that were not built. The daily buttons
// are listed under the same visibility condition tapTrainingPage uses, so the two need to change
// together. The page's own visibility is not checked here, and the nodes stay owned by the scene.
void TitleScene::addTrainingControls(
    std::vector<std::pair<std::string, const engine::Node*>>& controls) const {
    auto add = [&](const char* name, const engine::Node* node) {
        if (node) controls.emplace_back(name, node);
    };
    add("trainingBackButton", training_.trainingBackButton);
    if (training_.trainingBody && training_.trainingBody->isVisible())
        for (int k = 0; k < dailySlotCount; ++k)
            add(dailyButtonNames[k], training_.dailyLevelButtons[static_cast<size_t>(k)]);
    add("calendarButton", training_.calendarButton);
}

// The achievements, leaderboards and records pages: what games services without screens of
// their own (the window's and the browser's) keep, shown in the menus' own style. The phone's
// plug-in shows its own screens, so these pages are never opened there.

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/LocalGamesServices.h"
#include "menus/MenuLayout.h"
#include "menus/TitleScene.h"
#include "model/GoalTypes.h"

using menus::heightOf;
using menus::ratio;
using menus::widthOf;

namespace {

constexpr engine::Color3B achievementsHeaderColour{72, 246, 62};
constexpr engine::Color3B leaderboardsHeaderColour{253, 221, 3};
constexpr engine::Color3B recordsColour{193, 112, 252};
constexpr engine::Color3B campaignColour{253, 221, 3};
constexpr engine::Color3B dailyColour{191, 120, 248};
constexpr engine::Color3B notEarnedColour{172, 172, 186};
constexpr engine::Color3B captionLineColour{120, 120, 140};
constexpr engine::Color3B totalsColour{64, 160, 255};
constexpr engine::Color3B pageLabelColour{251, 159, 0};

constexpr const char* shadowFont = "11FontShadow.fnt";
constexpr const char* plainFont = "11FontNoShadow.fnt";

constexpr float columnWidthOfWindow = 0.88f;
constexpr float cardGap = 0.25f;          // of a card's height, between cards
constexpr float flatCardGap = 0.2f;       // the records page's closer lines
constexpr float longestCardAspect = 3.0f; // a card is at least a third as high as wide
constexpr float columnMargin = 0.45f;     // back-button heights kept free above and below the cards
constexpr float controlsRaise = 1.4f;     // back-button heights from the frame's bottom row to the arrows
constexpr float arrowStep = 2.0f;         // arrow widths from the page label's centre
constexpr float arrowIconWidth = 0.6f;
constexpr float pageLabelHeight = 0.7f; // of the back button's height
constexpr float modeTabDrop = 0.5f;     // back-button heights below the column's top
// Share of the mode tab that boundLabelToNode gets as the limit for the mode's name.
constexpr float modeTabCaptionFit = 0.8f;

// Endless scores that earn a mode's achievements (as the results panel unlocks them).
constexpr int goodScore = 50000;
constexpr int greatScore = 100000;
constexpr int amazingScore = 200000;

// In the order of GoalTypes::endlessModes.
struct EndlessBoard {
    // The name handed to topScores. It equals the prefix for all three modes here, but the two are
    // used for different lookups.
    const char* leaderboard;
    const char* prefix; // of the mode's achievement identifiers
};
// Row n must describe GoalTypes::endlessModes[n], because the pages below use one index for both
// tables: the name and colour come from there, the scores and identifiers from here.
constexpr EndlessBoard endlessBoards[TitleScene::leaderboardCount] = {
    {"classic", "classic"},
    {"rebound", "rebound"},
    {"detonator", "detonator"},
};
// These three arrays are read with the same rank, 0 to 2, so their order has to agree. An
// identifier is a prefix and a suffix joined: "rebound" and "Great" give "reboundGreat", board 1
// and rank 1.
constexpr const char* rankSuffixes[3] = {"Good", "Great", "Amazing"};
constexpr const char* rankKeys[3] = {"ACH_RANK_GOOD", "ACH_RANK_GREAT", "ACH_RANK_AMAZING"};
constexpr int rankScores[3] = {goodScore, greatScore, amazingScore};

// Null when the current service is not a local one. The callers then show nothing as earned and no
// scores, so the pages still open. The pointer is borrowed and fetched anew at each sync.
const engine::LocalGamesServices* localRecords() {
    return dynamic_cast<const engine::LocalGamesServices*>(&engine::gamesServices());
}

// Which endless board an achievement belongs to (-1: a campaign one) and its rank 0..2.
int endlessBoardOf(const std::string& id, int& rank) {
    // Builds each of the nine identifiers and compares whole strings, so a partial match does not
    // count. "detonatorAmazing" gives board 2 with rank 2.
    for (int board = 0; board < TitleScene::leaderboardCount; ++board) {
        for (int r = 0; r < 3; ++r) {
            if (id == std::string(endlessBoards[board].prefix) + rankSuffixes[r]) {
                rank = r;
                return board;
            }
        }
    }
    // rank is set here as well, so it holds a valid index even if a caller ignores the -1.
    rank = 0;
    return -1;
}

// The campaign achievements' levels, in order; "basics" is level 3.
constexpr int campaignLevels[] = {3, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99};

// Level 3 gives "basics", level 10 gives "level10". campaignLevelOf turns these back into numbers,
// so the two must change together.
std::string campaignId(int level) {
    return level == 3 ? std::string("basics") : "level" + std::to_string(level);
}

int campaignLevelOf(const std::string& id) {
    if (id == "basics") return 3;
    // Skips the five letters of "level" and reads the digits after them. An identifier with no
    // digits there gives 0, the same answer as one that is not known at all.
    if (id.rfind("level", 0) == 0) return std::atoi(id.c_str() + 5);
    return 0;
}

} // namespace

// --- Shared pieces --------------------------------------------------------------------------------

engine::Sprite* TitleScene::buildArrowButton(engine::Node* page, float x, float y, engine::Color3B colour,
                                             bool right) {
    auto button = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
    // Same scale as the pages' back buttons, which copy it from the same button. The page builders
    // rely on this when they use the back button's size for an arrow.
    button->setScale(levels_.levelSelectBackButton->getScale());
    button->setColor(colour);
    button->setPosition(x, y);
    engine::Sprite* placed = page->addChild(std::move(button), 1);
    // The shadow is added to the page, not to the button, so it lies among the button's siblings.
    addShadowToButton(placed, page, "tabSquareShadow.png");
    auto icon = engine::Sprite::createWithSpriteFrameName(right ? "pageRightArrow.png" : "pageLeftArrow.png");
    icon->setScale(ratio(arrowIconWidth * placed->getContentSize().width, icon->getContentSize().width));
    icon->setPosition(menus::contentCentre(placed));
    placed->addChild(std::move(icon));
    return placed;
}

// Works out the space between the header and whatever stands below. The bottom passed in is the
// upper edge of that lower element, not its centre. With header and back button both 100 high, the
// header centred at 1000 and bottom at 200, the column runs from 1000 - 50 - 45 = 905 down to 200
// + 45 = 245.
TitleScene::CardColumn TitleScene::cardColumnOf(const PageFrame& frame, float bottom) const {
    const float backHeight = heightOf(frame.backButton);
    CardColumn column;
    column.top = frame.header->getPositionY() - 0.5f * heightOf(frame.header) - columnMargin * backHeight;
    column.bottom = bottom + columnMargin * backHeight;
    column.width = columnWidthOfWindow * winSize.width;
    return column;
}

// Stretches one sprite to the exact width and height, each axis with its own scale. That is why
// texts and icons are added to the body beside the card and not as its children: they would be
// stretched too. Shadows lie at depth 0, cards at 1 and texts at 2.
engine::Sprite* TitleScene::addCard(engine::Node* body, float y, float width, float height,
                                    engine::Color3B colour) {
    auto card = engine::Sprite::createWithSpriteFrameName("tabRectangleLong.png");
    const engine::Size content = card->getContentSize();
    card->setScale(ratio(width, content.width), ratio(height, content.height));
    card->setPosition(winSize.width / 2.0f, y);
    card->setColor(colour);
    engine::Sprite* placed = body->addChild(std::move(card), 1);
    auto shadow = engine::Sprite::createWithSpriteFrameName("tabRectangleShadow.png");
    const engine::Size shadowContent = shadow->getContentSize();
    shadow->setScale(ratio(width, shadowContent.width), ratio(height, shadowContent.height));
    // Lowered by about a seventh of the card's height, so that much of the shadow shows below the
    // card.
    shadow->setPosition(placed->getPositionX(), y - 0.142f * height);
    body->addChild(std::move(shadow), 0);
    return placed;
}

// Sets a text to the wanted height, then shrinks it if it is wider than maxWidth; a maxWidth of
// zero or less means no limit. A label of 300 by 40 at height 20 gets scale 0.5 and is 150 wide.
// With a limit of 120 the scale drops to 0.4, so the text ends up 16 high.
engine::Label* TitleScene::addCardText(engine::Node* body, const std::string& font, const std::string& text,
                                       float x, float y, float height, float maxWidth,
                                       engine::TextHAlignment alignment) {
    auto label = app->createLabel(font, text);
    label->setAlignment(alignment);
    const float anchorX = alignment == engine::TextHAlignment::Left    ? 0.0f
                          : alignment == engine::TextHAlignment::Right ? 1.0f
                                                                       : 0.5f;
    // The anchor makes x the left edge, the right edge or the centre of the text, according to the
    // alignment. Callers can give a margin's position without knowing the text's width.
    label->setAnchorPoint(engine::Vec2(anchorX, 0.5f));
    float scale = ratio(height, label->getContentSize().height);
    const float width = scale * label->getContentSize().width;
    if (maxWidth > 0.0f && width > maxWidth) scale *= maxWidth / width;
    label->setScale(scale);
    label->setPosition(x, y);
    return body->addChild(std::move(label), 2);
}

std::string TitleScene::displayDay(const std::string& day) {
    // Splits eight characters four, two and two: "ABCDEFGH" becomes "ABCD-EF-GH". The characters
    // are not checked, and a text of another length is shown as it is.
    if (day.size() != 8) return day;
    return day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
}

// --- Achievements ---------------------------------------------------------------------------------

std::vector<std::string> TitleScene::achievementsOfGroup(int group) {
    std::vector<std::string> ids;
    // Three groups of the campaign's eleven (four, four, three), then one a mode.
    static constexpr int campaignGroupStart[4] = {0, 4, 8, 11};
    // Each start is also the end of the group before it. Group 1 takes places 4 to 7, the levels
    // 40, 50, 60 and 70, and group 2 the places 8 to 10, which are 80, 90 and 99. A group out of
    // range gives an empty list.
    if (group >= 0 && group < 3) {
        for (int i = campaignGroupStart[group]; i < campaignGroupStart[group + 1]; ++i)
            ids.push_back(campaignId(campaignLevels[i]));
    } else if (group >= 3 && group < achievementGroupCount) {
        // Groups from 3 on map to endlessBoards by subtracting 3, so group 4 lists reboundGood,
        // reboundGreat and reboundAmazing.
        for (const char* rank : rankSuffixes)
            ids.push_back(std::string(endlessBoards[group - 3].prefix) + rank);
    }
    return ids;
}

std::string TitleScene::achievementName(const std::string& id) {
    int rank = 0;
    // The endless boards are tried first. campaignLevelOf gives 0 for their identifiers, which
    // would otherwise be shown as a level.
    const int board = endlessBoardOf(id, rank);
    if (board >= 0) {
        const std::string mode =
            app->getLS(std::string(GoalTypes::endlessModes[static_cast<size_t>(board)].name));
        return mode + ": " + app->getLS(rankKeys[rank]);
    }
    const int level = campaignLevelOf(id);
    if (level == 3) return app->getLS("ACH_BASICS");
    return app->getLSFormatted("ACH_LEVEL", level);
}

std::string TitleScene::achievementDescription(const std::string& id) {
    int rank = 0;
    const int board = endlessBoardOf(id, rank);
    // The card's name says the mode.
    if (board >= 0) return app->getLSFormatted("ACH_SCORE_DESC", rankScores[rank]);
    const int level = campaignLevelOf(id);
    if (level == 3) return app->getLS("ACH_BASICS_DESC");
    // The last campaign entry gets a text of its own. Its name still comes from the common level
    // text in achievementName.
    if (level == 99) return app->getLS("ACH_ALL_LEVELS_DESC");
    return app->getLSFormatted("ACH_LEVEL_DESC", level);
}

void TitleScene::buildAchievementsElements() {
    pages_.achievementsPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    PageFrame frame = buildPageFrame(pages_.achievementsPage, achievementsHeaderColour,
                                     app->getLS("ACHIEVEMENTS"), titleView_.optionsLabel->getScale());
    records_.achievementsBackButton = frame.backButton;

    const float w = winSize.width;
    const float controlsY = background.bottomRowY + controlsRaise * heightOf(frame.backButton);
    // The text here is for measuring: its height fixes the scale. syncAchievementsPage replaces
    // the string before the page is shown and leaves the scale alone.
    auto indicator = engine::Label::createWithBMFont(plainFont, "1/6", engine::TextHAlignment::Center);
    indicator->setColor(pageLabelColour);
    indicator->setScale(
        ratio(pageLabelHeight * heightOf(frame.backButton), indicator->getContentSize().height));
    indicator->setPosition(w / 2.0f, controlsY);
    records_.achievementsPageLabel = pages_.achievementsPage->addChild(std::move(indicator), 1);
    const float arrowWidth = widthOf(frame.backButton);
    // The arrows' centres stand two button widths to either side of the page label, which leaves
    // one and a half widths free between the label's centre and an arrow's near edge.
    records_.achievementsLeftButton =
        buildArrowButton(pages_.achievementsPage, w / 2.0f - arrowStep * arrowWidth, controlsY,
                         achievementsHeaderColour, false);
    records_.achievementsRightButton =
        buildArrowButton(pages_.achievementsPage, w / 2.0f + arrowStep * arrowWidth, controlsY,
                         achievementsHeaderColour, true);

    // The cards live in a node of their own, so a sync can remove all of them and leave the
    // header, the arrows and the page label in place.
    records_.achievementsBody = pages_.achievementsPage->addChild(engine::Node::create<engine::Node>(), 1);
    // Half a button above the controls' line is the arrows' upper edge, and the column ends a
    // margin above that.
    const CardColumn column = cardColumnOf(frame, controlsY + 0.5f * heightOf(frame.backButton));
    achievementsColumn_ = column;
    pages_.achievementsPage->setVisible(false);
}

void TitleScene::syncAchievementsPage() {
    if (!records_.achievementsBody) return;
    // Cards are rebuilt from scratch at each sync, so no pointer to a card or its texts may be
    // kept beyond this point.
    records_.achievementsBody->removeAllChildren();
    // Keeps the index in range before it is used for the label and the list. The label counts from
    // one, so group 0 reads as page 1.
    records_.achievementGroup = std::clamp(records_.achievementGroup, 0, achievementGroupCount - 1);
    records_.achievementsPageLabel->setString(std::to_string(records_.achievementGroup + 1) + "/" +
                                              std::to_string(achievementGroupCount));

    const engine::LocalGamesServices* records = localRecords();
    const float top = achievementsColumn_.top;
    const float room = achievementsColumn_.top - achievementsColumn_.bottom;
    constexpr int slots = 4; // the largest group
    const float width = achievementsColumn_.width;
    // Solves for the height at which four cards and three gaps fill the room: 4 + 3 × 0.25 = 4.75
    // heights, so a room of 950 gives 200. A width of 480 then caps it at 160. Groups of three use
    // the same four slots, so cards keep their size when the page turns.
    float height = room / (static_cast<float>(slots) + cardGap * static_cast<float>(slots - 1));
    height = std::min(height, width / longestCardAspect);

    const std::vector<std::string> ids = achievementsOfGroup(records_.achievementGroup);
    const float left = winSize.width / 2.0f - width / 2.0f;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string& id = ids[i];
        const bool earned = records && records->isAchievementUnlocked(id);
        int rank = 0;
        const int board = endlessBoardOf(id, rank);
        // Endless cards share their mode's colour. Campaign cards step through the asset colours,
        // starting two further on for each group: group 0 uses 0 to 3, group 1 uses 2 to 5 and
        // group 2 uses 4 to 6.
        engine::Color3B colour =
            board >= 0 ? getAssetColour(GoalTypes::endlessModes[static_cast<size_t>(board)].assetColourIndex)
                       : getAssetColour(static_cast<int32_t>(i) + 2 * records_.achievementGroup);
        if (!earned) colour = notEarnedColour;
        // Centre of card i. With a height of 160 the step is 200, so with the top at 1000 the
        // centres are 920, 720, 520 and 320.
        const float y = top - 0.5f * height - static_cast<float>(i) * (1.0f + cardGap) * height;
        addCard(records_.achievementsBody, y, width, height, colour);
        // The card's face stands a little above its middle: its lip is below.
        const float face = y + 0.04f * height;

        auto icon = engine::Sprite::createWithSpriteFrameName("achievementsIcon.png");
        icon->setScale(ratio(0.5f * height, icon->getContentSize().height));
        icon->setPosition(left + 0.55f * height, face);
        // Reuses the look of the options' icons: white when earned, faint black when not. It runs
        // before the move on the next line, which empties icon.
        setIconState(icon.get(), earned);
        records_.achievementsBody->addChild(std::move(icon), 2);

        const float textLeft = left + 1.05f * height;
        // The text starts 1.05 heights in, past the icon, and this width ends it 0.15 heights
        // before the card's right edge.
        const float textWidth = width - 1.2f * height;
        addCardText(records_.achievementsBody, shadowFont, achievementName(id), textLeft,
                    face + 0.22f * height, 0.28f * height, textWidth, engine::TextHAlignment::Left);
        addCardText(records_.achievementsBody, plainFont, achievementDescription(id), textLeft,
                    face - 0.05f * height, 0.19f * height, textWidth, engine::TextHAlignment::Left);
        std::string status = app->getLS(earned ? "ACH_EARNED" : "ACH_NOT_EARNED");
        if (earned && records) {
            // A day is added to the status just when the service has one; an earned achievement
            // without a day shows the status alone.
            const std::string day = records->achievementDay(id);
            if (!day.empty()) status += "  " + displayDay(day);
        }
        addCardText(records_.achievementsBody, plainFont, status, textLeft, face - 0.29f * height,
                    0.17f * height, textWidth, engine::TextHAlignment::Left);
    }
}

void TitleScene::changeToAchievements() {
    // Built on first use: most sessions never open it, and its texts are asked for only then.
    if (!pages_.achievementsPage) buildAchievementsElements();
    // Runs at each visit, not just the first, so achievements earned since the last one show up.
    // The group last looked at is kept.
    syncAchievementsPage();
    showOnly(pages_.achievementsPage);
}

void TitleScene::turnAchievementsPage(bool forward) {
    // Going back adds the count less one instead of subtracting one, because % on a negative
    // number gives a negative result in C++. With six groups, back from 0 is (0 + 5) % 6 = 5, and
    // forward from 5 is 0.
    records_.achievementGroup =
        (records_.achievementGroup + (forward ? 1 : achievementGroupCount - 1)) % achievementGroupCount;
    syncAchievementsPage();
}

// The back button returns to the options page, where the achievements row is.
void TitleScene::tapAchievementsPage(engine::Vec2 p) {
    if (isHit(records_.achievementsBackButton, p))
        buttonPress(records_.achievementsBackButton, [this] { changeToOptions(); });
    else if (isHit(records_.achievementsRightButton, p))
        buttonPress(records_.achievementsRightButton, [this] { turnAchievementsPage(true); });
    else if (isHit(records_.achievementsLeftButton, p))
        buttonPress(records_.achievementsLeftButton, [this] { turnAchievementsPage(false); });
}

// --- Leaderboards ---------------------------------------------------------------------------------

void TitleScene::buildLeaderboardsElements() {
    pages_.leaderboardsPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    PageFrame frame = buildPageFrame(pages_.leaderboardsPage, leaderboardsHeaderColour,
                                     app->getLS("LEADERBOARDS"), titleView_.optionsLabel->getScale());
    records_.leaderboardsBackButton = frame.backButton;
    const float w = winSize.width;
    const float backHeight = heightOf(frame.backButton);

    // The records row closes the page, as the options page's rows stand.
    const float rowY = background.bottomRowY + controlsRaise * backHeight;
    // buildRow wants a scale to fill in, but this row has no icon, so the value stays zero and is
    // not used again.
    float iconScale = 0.0f;
    records_.recordsRow =
        buildRow(pages_.leaderboardsPage, frame, rowY, recordsColour, "RECORDS", "", iconScale, nullptr);

    // First measured from the header down to the records row. The tab is then placed by the
    // column's top, and the top is moved below the tab further on, so these steps must keep their
    // order.
    CardColumn column = cardColumnOf(frame, rowY + 0.5f * heightOf(records_.recordsRow));
    // The mode's tab between two arrows heads the column.
    auto tab = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
    tab->setScale(frame.header->getScale());
    tab->setPosition(w / 2.0f, column.top - modeTabDrop * backHeight);
    records_.leaderboardModeTab = pages_.leaderboardsPage->addChild(std::move(tab), 1);
    addShadowToButton(records_.leaderboardModeTab, pages_.leaderboardsPage, "tabRectangleShadow.png");
    // Made without text, scale or fitting. syncLeaderboardsPage does all three, as they depend on
    // the mode being shown.
    auto caption = app->createLabel(shadowFont, "");
    caption->setAlignment(engine::TextHAlignment::Center);
    caption->setPosition(menus::contentCentre(records_.leaderboardModeTab));
    records_.leaderboardModeLabel = records_.leaderboardModeTab->addChild(std::move(caption), 1);
    const float tabY = records_.leaderboardModeTab->getPositionY();
    // Half the tab plus 0.9 of a button puts each arrow's near edge 0.4 button widths away from
    // the tab.
    const float arrowX = 0.5f * widthOf(records_.leaderboardModeTab) + 0.9f * widthOf(frame.backButton);
    records_.leaderboardsLeftButton =
        buildArrowButton(pages_.leaderboardsPage, w / 2.0f - arrowX, tabY, leaderboardsHeaderColour, false);
    records_.leaderboardsRightButton =
        buildArrowButton(pages_.leaderboardsPage, w / 2.0f + arrowX, tabY, leaderboardsHeaderColour, true);

    // What remains for the score cards starts a margin below the tab's lower edge.
    column.top = tabY - 0.5f * heightOf(records_.leaderboardModeTab) - columnMargin * backHeight;
    records_.leaderboardsBody = pages_.leaderboardsPage->addChild(engine::Node::create<engine::Node>(), 1);
    leaderboardsColumn_ = column;
    // Kept so that each sync can start the mode's caption from the same size.
    recordsCaptionScale_ = frame.captionScale;
    pages_.leaderboardsPage->setVisible(false);
}

void TitleScene::syncLeaderboardsPage() {
    if (!records_.leaderboardsBody) return;
    records_.leaderboardsBody->removeAllChildren();
    // The index picks both the mode's row in endlessModes and its board in endlessBoards, so it
    // has to be in range before either is read.
    records_.leaderboardIndex = std::clamp(records_.leaderboardIndex, 0, leaderboardCount - 1);
    const auto& mode = GoalTypes::endlessModes[static_cast<size_t>(records_.leaderboardIndex)];
    const engine::Color3B colour = getAssetColour(mode.assetColourIndex);
    records_.leaderboardModeTab->setColor(colour);
    records_.leaderboardModeLabel->setString(app->getLS(std::string(mode.name)));
    // Set back to the full size before fitting. Without this, a caption made smaller for one long
    // mode name could stay small for the next, shorter one.
    records_.leaderboardModeLabel->setScale(0.9f * recordsCaptionScale_);
    boundLabelToNode(records_.leaderboardModeLabel, records_.leaderboardModeTab, modeTabCaptionFit);

    std::vector<engine::LocalGamesServices::ScoreEntry> scores;
    // Without local records the list stays empty, and the page shows the same single card as for a
    // mode that has no scores.
    if (const engine::LocalGamesServices* records = localRecords())
        scores = records->topScores(endlessBoards[records_.leaderboardIndex].leaderboard);

    const float top = leaderboardsColumn_.top;
    const float room = leaderboardsColumn_.top - leaderboardsColumn_.bottom;
    const float width = leaderboardsColumn_.width;
    float height = room / (static_cast<float>(leaderboardsShown) + cardGap * (leaderboardsShown - 1));
    // Score cards hold one line of text, so they may be half as high as achievement cards: a width
    // of 900 allows 150 at the most.
    height = std::min(height, width / (2.0f * longestCardAspect));
    const float left = winSize.width / 2.0f - width / 2.0f;
    const float right = left + width;
    if (scores.empty()) {
        const float y = top - 0.5f * height;
        addCard(records_.leaderboardsBody, y, width, height, notEarnedColour);
        addCardText(records_.leaderboardsBody, shadowFont, app->getLS("NO_SCORES_YET"), winSize.width / 2.0f,
                    y + 0.04f * height, 0.42f * height, 0.9f * width, engine::TextHAlignment::Center);
        // Leaves early, so the grey card with its message takes the first slot and no score lines
        // follow.
        return;
    }
    // Stops at whichever comes first, the end of the list or the number of lines the height was
    // worked out for. More cards would run below the column.
    for (size_t i = 0; i < scores.size() && i < static_cast<size_t>(leaderboardsShown); ++i) {
        const float y = top - 0.5f * height - static_cast<float>(i) * (1.0f + cardGap) * height;
        addCard(records_.leaderboardsBody, y, width, height, colour);
        const float face = y + 0.04f * height;
        // The place, then the score a little apart from it.
        addCardText(records_.leaderboardsBody, plainFont, std::to_string(i + 1) + ".", left + 0.35f * height,
                    face, 0.36f * height, 0.8f * height, engine::TextHAlignment::Left);
        // The place may take up to 0.8 heights from 0.35, so it ends by 1.15. The score begins at
        // 1.5 and stays clear of it.
        addCardText(records_.leaderboardsBody, shadowFont, std::to_string(scores[i].score),
                    left + 1.5f * height, face, 0.45f * height, 0.45f * width, engine::TextHAlignment::Left);
        // Set from the right edge inwards. The score's limit of 0.45 and the day's of 0.32 of the
        // width share the card between them; an entry without a day leaves the right side empty.
        if (!scores[i].day.empty())
            addCardText(records_.leaderboardsBody, plainFont, displayDay(scores[i].day),
                        right - 0.4f * height, face, 0.34f * height, 0.32f * width,
                        engine::TextHAlignment::Right);
    }
}

void TitleScene::changeToLeaderboards() {
    // Built on first use: most sessions never open it, and its texts are asked for only then.
    if (!pages_.leaderboardsPage) buildLeaderboardsElements();
    syncLeaderboardsPage();
    showOnly(pages_.leaderboardsPage);
}

void TitleScene::turnLeaderboard(bool forward) {
    // Wraps at both ends as turnAchievementsPage does: with three boards, back from 0 is (0 + 2) %
    // 3 = 2.
    records_.leaderboardIndex =
        (records_.leaderboardIndex + (forward ? 1 : leaderboardCount - 1)) % leaderboardCount;
    syncLeaderboardsPage();
}

// Leads back to the endless page, where the leaderboards row is, and on to the records page by the
// row at the bottom.
void TitleScene::tapLeaderboardsPage(engine::Vec2 p) {
    if (isHit(records_.leaderboardsBackButton, p))
        buttonPress(records_.leaderboardsBackButton, [this] { changeToEndless(); });
    else if (isHit(records_.leaderboardsRightButton, p))
        buttonPress(records_.leaderboardsRightButton, [this] { turnLeaderboard(true); });
    else if (isHit(records_.leaderboardsLeftButton, p))
        buttonPress(records_.leaderboardsLeftButton, [this] { turnLeaderboard(false); });
    else if (isHit(records_.recordsRow, p))
        buttonPress(records_.recordsRow, [this] { changeToRecords(); });
}

// --- Records --------------------------------------------------------------------------------------

void TitleScene::buildRecordsElements() {
    pages_.recordsPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    PageFrame frame = buildPageFrame(pages_.recordsPage, recordsColour, app->getLS("RECORDS"),
                                     titleView_.optionsLabel->getScale());
    records_.recordsBackButton = frame.backButton;
    // There are no arrows here, so the column may reach down to half a button above the bottom
    // row's line. That leaves more room for this page's nine lines.
    const CardColumn column = cardColumnOf(frame, background.bottomRowY + 0.5f * heightOf(frame.backButton));
    records_.recordsBody = pages_.recordsPage->addChild(engine::Node::create<engine::Node>(), 1);
    recordsColumn_ = column;
    pages_.recordsPage->setVisible(false);
}

void TitleScene::syncRecordsPage() {
    if (!records_.recordsBody) return;
    records_.recordsBody->removeAllChildren();
    // Read from the app at each sync, so the figures are those of the moment the page is opened.
    // It is a reference, and nothing here changes the records.
    const PlayRecords& records = app->playRecords;

    struct ModeLine {
        PlayRecords::Mode mode;
        std::string caption;
        engine::Color3B colour;
    };
    std::vector<ModeLine> modes = {
        {PlayRecords::Mode::Campaign, app->getLS("REC_CAMPAIGN"), campaignColour},
        {PlayRecords::Mode::Daily, app->getLS("REC_DAILY"), dailyColour},
    };
    // In the order of GoalTypes::endlessModes, since the loop below takes the play mode from here
    // and the name and colour from there by one index.
    const PlayRecords::Mode endless[3] = {PlayRecords::Mode::Classic, PlayRecords::Mode::Rebound,
                                          PlayRecords::Mode::Detonator};
    for (size_t i = 0; i < 3; ++i)
        modes.push_back({endless[i], app->getLS(std::string(GoalTypes::endlessModes[i].name)),
                         getAssetColour(GoalTypes::endlessModes[i].assetColourIndex)});

    // One line of captions, five modes and three totals make nine. The 3 stands for the size of
    // totals further down and must change with it.
    const int lines = 1 + static_cast<int>(modes.size()) + 3;
    const float top = recordsColumn_.top;
    const float room = recordsColumn_.top - recordsColumn_.bottom;
    const float width = recordsColumn_.width;
    // Nine lines and eight gaps of 0.2 come to 10.6 heights, so a room of 1060 gives 100. A width
    // of 900 would cap the height at 900 / 7.5 = 120, which changes nothing here.
    float height = room / (static_cast<float>(lines) + flatCardGap * static_cast<float>(lines - 1));
    height = std::min(height, width / (2.5f * longestCardAspect));
    const float left = winSize.width / 2.0f - width / 2.0f;
    const float right = left + width;
    // Centres of the three number columns. They are 0.15 of the width apart and each text may take
    // 0.14, so full columns do not touch, and the last ends at 0.97 of the width.
    const float columns[3] = {left + 0.6f * width, left + 0.75f * width, left + 0.9f * width};
    const float columnWidth = 0.14f * width;
    // The name starts 0.35 heights in, so this limit ends it at the middle of the card. The first
    // number column begins at 0.53 of the width.
    const float nameWidth = 0.5f * width - 0.35f * height;
    float y = top - 0.5f * height;
    // Changes y through the captured reference. Each line is drawn at the current y before the
    // step, so a call left out would put two lines on top of each other.
    auto nextLine = [&] { y -= (1.0f + flatCardGap) * height; };

    // The column captions stand on a card of their own.
    addCard(records_.recordsBody, y, width, height, captionLineColour);
    const char* captionKeys[3] = {"REC_PLAYED", "REC_WON", "REC_LOST"};
    for (int c = 0; c < 3; ++c)
        addCardText(records_.recordsBody, plainFont, app->getLS(captionKeys[c]), columns[c],
                    y + 0.04f * height, 0.36f * height, columnWidth, engine::TextHAlignment::Center);
    nextLine();
    for (const ModeLine& line : modes) {
        addCard(records_.recordsBody, y, width, height, line.colour);
        const float face = y + 0.04f * height;
        addCardText(records_.recordsBody, shadowFont, line.caption, left + 0.35f * height, face,
                    0.42f * height, nameWidth, engine::TextHAlignment::Left);
        // Same order as captionKeys above: played, won, lost. The column index c ties a number to
        // its caption.
        const int32_t values[3] = {records.played(line.mode), records.won(line.mode),
                                   records.lost(line.mode)};
        for (int c = 0; c < 3; ++c)
            addCardText(records_.recordsBody, shadowFont, std::to_string(values[c]), columns[c], face,
                        0.42f * height, columnWidth, engine::TextHAlignment::Center);
        nextLine();
    }
    // These lines have one figure each, so they leave the three columns and put the number at the
    // right edge. The caption may use 0.72 of the width and the number 0.18.
    const std::pair<std::string, int32_t> totals[3] = {
        {app->getLS("REC_CLEARS"), records.clears()},
        {app->getLS("PERFECT_11s"), records.perfectClears()},
        {app->getLS("REC_STREAK"), records.longestStreak()},
    };
    for (const auto& [caption, value] : totals) {
        addCard(records_.recordsBody, y, width, height, totalsColour);
        const float face = y + 0.04f * height;
        addCardText(records_.recordsBody, shadowFont, caption, left + 0.35f * height, face, 0.42f * height,
                    0.72f * width, engine::TextHAlignment::Left);
        addCardText(records_.recordsBody, shadowFont, std::to_string(value), right - 0.35f * height, face,
                    0.42f * height, 0.18f * width, engine::TextHAlignment::Right);
        nextLine();
    }
}

void TitleScene::changeToRecords() {
    // Built on first use: most sessions never open it, and its texts are asked for only then.
    if (!pages_.recordsPage) buildRecordsElements();
    // Redraws at each visit, because the counts can change between two openings while the page
    // itself stays built.
    syncRecordsPage();
    showOnly(pages_.recordsPage);
}

void TitleScene::tapRecordsPage(engine::Vec2 p) {
    // Goes back one step, to the leaderboards page that opened this one, and not straight to the
    // endless page.
    if (isHit(records_.recordsBackButton, p))
        buttonPress(records_.recordsBackButton, [this] { changeToLeaderboards(); });
}

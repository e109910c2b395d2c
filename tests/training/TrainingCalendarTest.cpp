// The month calendar of the training page: its grid, its colours, and the taps while it is open.

#include <vector>

#include "training/TrainingFixture.h"

namespace {

// Opens the training page for a chosen date, opens the calendar from it and checks the cells, then
// how the calendar closes. The cells are held in day order, so index i is day i + 1 and most
// checks go by index. Stored progress has to be written before the page is opened. Winning a daily
// leads to a new menu scene, so the menu pointer must be fetched again and the calendar reopened.
constexpr engine::Color3B openDay{8, 254, 222};
constexpr engine::Color3B completeDay{73, 250, 64};
// Used only while today is incomplete; once its dailies are won, today takes the complete colour
// like any other finished day.
constexpr engine::Color3B today{200, 200, 200};

class TrainingCalendarTest : public TrainingFixture {
protected:
    // Hands back the menu it was given, so it can wrap openTraining(). The sound of the opening
    // tap is dropped, and later sound counts cover only what the test does next.
    TitleScene* openCalendar(TitleScene* menu) {
        tapNode(menu->probe().training.calendarButton);
        EXPECT_NE(menu->probe().training.calendarNode, nullptr);
        soundsSince();
        return menu;
    }
    // The cast yields null for a child that is not a sprite, so frameOf() has to accept null.
    static bool hasBadge(const engine::Sprite* cell) {
        for (const auto& child : cell->getChildren())
            if (frameOf(dynamic_cast<const engine::Sprite*>(child.get())) == "levelCompleteBadge.png")
                return true;
        return false;
    }
    // A node's position is relative to its parent, so the parent does the conversion to the world
    // point that tap() is given.
    static engine::Vec2 centreOf(const engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
};

// Each entry of rows is the number of days in one week line, from the top; their sum is the length
// of the month.
struct MonthCase {
    int month;
    std::vector<int> rows;
};

const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// GoogleTest finds this by argument-dependent lookup and prints the case readably. Months count
// from 1, hence the index less one.
void PrintTo(const MonthCase& c, std::ostream* out) {
    *out << "{" << monthNames[c.month - 1] << " 2026: weeks of";
    for (int row : c.rows)
        *out << " " << row;
    *out << "}";
}

class CalendarGrid : public TrainingCalendarTest, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(CalendarGrid, LaysTheMonthOutInWeeksOfSevenFromTheFirstColumn) {
    const MonthCase& c = GetParam();
    TitleScene* menu = openCalendar(openTraining(2026, c.month, 5));
    const std::vector<engine::Sprite*>& cells = menu->probe().training.calendarCells;

    // The expected cell count comes from the rows: 7 + 7 + 7 + 7 + 2 gives 30 for April.
    int days = 0;
    for (int row : c.rows)
        days += row;
    ASSERT_EQ(static_cast<int>(cells.size()), days);
    std::vector<int> rows;
    for (size_t i = 0; i < cells.size(); ++i) {
        // A change in height starts a new week line. For 30 cells this happens at indexes 0, 7,
        // 14, 21 and 28, which leaves 2 in the last count.
        if (i == 0 || cells[i]->getPositionY() != cells[i - 1]->getPositionY()) {
            if (i > 0) {
                EXPECT_LT(cells[i]->getPositionY(), cells[i - 1]->getPositionY()); // weeks go down
            }
            rows.push_back(0);
        }
        ++rows.back();
        // Cells seven apart share a column: index 8, day 9, must stand exactly below index 1, day
        // 2.
        EXPECT_FLOAT_EQ(cells[i]->getPositionX(), cells[i % 7]->getPositionX()) << "day " << i + 1;
        // The number has to be the cell's last child, because the test takes it from the back of
        // the list.
        const auto* number = dynamic_cast<const engine::Label*>(cells[i]->getChildren().back().get());
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), std::to_string(i + 1));
        // One size for every day, and two digits stay inside their square with room to spare.
        const auto* firstNumber = dynamic_cast<const engine::Label*>(cells[0]->getChildren().back().get());
        EXPECT_FLOAT_EQ(number->getScale(), firstNumber->getScale()) << "day " << i + 1;
        // This box is in the cell's own coordinates, so it is compared with the cell's width: a
        // side of 100 would allow 5 to 95.
        const engine::Rect inCell = number->getBoundingBox();
        const float side = cells[i]->getContentSize().width;
        EXPECT_GE(inCell.getMinX(), 0.05f * side) << "day " << i + 1;
        EXPECT_LE(inCell.getMaxX(), 0.95f * side) << "day " << i + 1;
        // The whole grid stays on the screen.
        engine::Rect box = cells[i]->getBoundingBox();
        EXPECT_GE(box.getMinX(), 0.0f);
        EXPECT_LE(box.getMaxX(), 1080.0f);
        EXPECT_GE(box.getMinY(), 0.0f);
        EXPECT_LE(box.getMaxY(), 1920.0f);
    }
    EXPECT_EQ(rows, c.rows);
    // Day 1 is the leftmost column.
    for (size_t column = 1; column < 7; ++column)
        EXPECT_GT(cells[column]->getPositionX(), cells[column - 1]->getPositionX());

    EXPECT_EQ(menu->probe().training.calendarNode->getParent(), menu);
    EXPECT_EQ(menu->probe().training.calendarNode->getLocalZOrder(), 10);
    EXPECT_FALSE(menu->probe().training.trainingBody->isVisible());
    // With the page body hidden, only the two controls that close the calendar remain tappable.
    EXPECT_EQ(names(menu->tappableControls()), "trainingBackButton,calendarButton");
}

// The months cover 30, 28 and 31 days: a short last line of two, no short line at all, and one of
// three.
INSTANTIATE_TEST_SUITE_P(Months, CalendarGrid,
                         ::testing::Values(MonthCase{4, {7, 7, 7, 7, 2}}, MonthCase{2, {7, 7, 7, 7}},
                                           MonthCase{1, {7, 7, 7, 7, 3}}),
                         [](const auto& info) { return std::string(monthNames[info.param.month - 1]); });

TEST_F(TrainingCalendarTest, TodayIsGreyUntilCompleteThenGreenWithABadge) {
    // Days 1 and 2 complete, yesterday missed; today is the 10th.
    storeDays({"20260409", "11" + std::string(28, '0'), ""});
    // The stored flags hold one character per day, "11" and 28 zeros for the 30 days of April.
    TitleScene* menu = openCalendar(openTraining(2026, 4, 10));
    for (size_t i = 0; i < menu->probe().training.calendarCells.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const engine::Sprite* cell = menu->probe().training.calendarCells[i];
        const bool done = i < 2;
        // Missed days and days still to come share the open colour; only index 9, the 10th, is
        // grey.
        EXPECT_EQ(cell->getColor(), done ? completeDay : i == 9 ? today : openDay);
        EXPECT_EQ(hasBadge(cell), done);
    }
    // The badge sits on the cell's right edge.
    const engine::Sprite* first = menu->probe().training.calendarCells[0];
    const engine::Node* badge = first->getChildren().front().get();
    EXPECT_NEAR(badge->getBoundingBox().getMaxX(), first->getContentSize().width, 0.01f);

    winDailyAndLeave(1);
    winDailyAndLeave(2);
    // Only the last returned menu is kept, since each win leaves the menu for a new one. All three
    // slots must be won before the day counts as complete.
    menu = winDailyAndLeave(3);
    ASSERT_NE(menu, nullptr);
    openCalendar(menu);
    EXPECT_EQ(menu->probe().training.calendarCells[9]->getColor(), completeDay);
    EXPECT_TRUE(hasBadge(menu->probe().training.calendarCells[9]));
    EXPECT_EQ(menu->probe().training.calendarCells[10]->getColor(), openDay);
}

TEST_F(TrainingCalendarTest, HiddenDailyButtonsDoNotAnswerWhileTheCalendarIsOpen) {
    TitleScene* menu = openTraining(2026, 4, 10);
    for (size_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot + 1);
        openCalendar(menu);
        // The button is hidden but still has a position, so this tap lands exactly where it would
        // be pressed.
        tap(centreOf(menu->probe().training.dailyLevelButtons[slot]));
        // Like any tap beside the buttons: closed at once, without a press.
        EXPECT_EQ(menu->probe().training.calendarNode, nullptr);
        EXPECT_TRUE(menu->probe().training.trainingBody->isVisible());
        EXPECT_TRUE(menu->probe().touchEnabled);
        // Long enough for a daily button's press to finish and start its game, so a press wrongly
        // accepted would show up here.
        advance(0.2);
        ASSERT_TRUE(startedGames.empty()); // the scene would be gone
        EXPECT_FALSE(app->isDailyMode);
        EXPECT_EQ(audibleButtonSounds(), 0);
        EXPECT_EQ(menu->visiblePageName(), "training");
    }
}

TEST_F(TrainingCalendarTest, BackAndTheCalendarButtonCloseAnOpenCalendarAndStayOnThePage) {
    enum class Close { BackKey, BackButton, CalendarButton };
    TitleScene* menu = openTraining(2026, 4, 10);
    for (Close way : {Close::BackKey, Close::BackButton, Close::CalendarButton}) {
        SCOPED_TRACE(static_cast<int>(way));
        openCalendar(menu);
        if (way == Close::BackKey) {
            pressBack();
            advance(0.2);
        } else {
            tapNode(way == Close::BackButton
                        ? static_cast<engine::Node*>(menu->probe().training.trainingBackButton)
                        : static_cast<engine::Node*>(menu->probe().training.calendarButton));
        }
        EXPECT_EQ(menu->probe().training.calendarNode, nullptr);
        // The cells are plain pointers, so the list has to be emptied together with the calendar
        // they belong to.
        EXPECT_TRUE(menu->probe().training.calendarCells.empty());
        EXPECT_TRUE(menu->probe().training.trainingBody->isVisible());
        EXPECT_EQ(menu->visiblePageName(), "training");
        EXPECT_EQ(audibleButtonSounds(), 1);
    }
    // With the calendar closed, Back leaves the page.
    pressBack();
    advance(0.2);
    EXPECT_EQ(menu->visiblePageName(), "title");
    // Back moves from the page to the title and stops there; the same key press must not also ask
    // about quitting.
    EXPECT_EQ(host.count("showQuitAlert"), 0);
}

} // namespace

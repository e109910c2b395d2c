#pragma once
// The menu scene with the date answers at hand: opens the training page the way the player does
// (the daily button, then the host's date) and reads what the page shows.

#include <ostream>
#include <string>
#include <vector>

#include "daily/DailyChallenges.h"
#include "engine/graphics/Label.h"
#include "host/CrossPlat.h"
#include "menus/MenuFixture.h"
#include "model/GoalTypes.h"

class TrainingFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        host.texts["STREAK_COUNT"] = "STREAK: %d DAYS";
    }

    /// What the store holds before launch, as a player's earlier days left it.
    struct StoredDays {
        std::string lastDate;      ///< "oeerf015", YYYYMMDD
        std::string monthProgress; ///< "oeerf016"
        std::string dailyProgress; ///< "oeerf017"
    };
    void storeDays(const StoredDays& days) {
        if (!days.lastDate.empty()) store().setString("oeerf015", days.lastDate);
        if (!days.monthProgress.empty()) store().setString("oeerf016", days.monthProgress);
        if (!days.dailyProgress.empty()) store().setString("oeerf017", days.dailyProgress);
    }

    void passDate(int year, int month, int day) {
        Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, year, month, day);
        tick();
    }

    /// Opens the menu, presses the daily button and answers the host's date request.
    TitleScene* openTraining(int year, int month, int day) {
        TitleScene* menu = openMenu(5);
        tapNode(menu->probe().title.dailyButton);
        passDate(year, month, day);
        EXPECT_EQ(menu->visiblePageName(), "training");
        soundsSince();
        return menu;
    }

    /// Wins daily slot 1..3 as the play scene's game end does, then leaves the game for the menus.
    TitleScene* winDailyAndLeave(int slot) {
        EXPECT_TRUE(app->selectDailySlot(slot)) << slot;
        app->dailyProgress.completeLevel(app->currentLevelIndex);
        handover::startTitleScene();
        tick();
        return title();
    }

    engine::Color3B colourOfDailyLevel(int slot) const {
        int32_t level = app->dailyProgress.dailyLevels[static_cast<size_t>(slot - 1)];
        return GoalTypes::getColourForGoalType(app->levels[static_cast<size_t>(level - 1)].goalType);
    }

    static std::string names(const std::vector<std::pair<std::string, const engine::Node*>>& controls) {
        std::string joined;
        for (const auto& entry : controls)
            joined += (joined.empty() ? "" : ",") + entry.first;
        return joined;
    }
};

namespace engine {
// Readable colours in failure messages; found by argument-dependent lookup.
inline void PrintTo(Color3B c, std::ostream* out) {
    *out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
} // namespace engine

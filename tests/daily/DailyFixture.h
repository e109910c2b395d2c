#pragma once
// The launched game with helpers for the date answers and daily wins. The host's answers go
// through the exported entry points and are handled at the next tick, as on a phone.

#include <string>

#include "daily/DailyCalendar.h"
#include "daily/DailyChallenges.h"
#include "engine/core/Node.h"
#include "host/CrossPlat.h"
#include "support/GameFixture.h"

class DailyFixture : public GameFixture {
protected:
    void SetUp() override {
        savedHook_ = daily::onTrainingTransition;
        // A stand-in for the title scene's transition, recording what it saw.
        daily::onTrainingTransition = [this](engine::Scene&) {
            ++transitions;
            readyAtLastTransition = app->dailyProgress.calendarDateReady;
        };
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        daily::onTrainingTransition = savedHook_;
    }

    void passDate(int year, int month, int day) {
        Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, year, month, day);
        tick();
    }
    void failDate() {
        Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(nullptr, nullptr);
        tick();
    }

    /// Replaces the running scene by an empty one with the given scene tag (SceneTags).
    engine::Scene* runBareScene(int tag) {
        auto scene = engine::Node::create<engine::Scene>();
        scene->setSceneTag(tag);
        engine::Director::get().replaceScene(std::move(scene));
        tick();
        return runningScene();
    }

    /// Wins daily slot 1..3 as the play scene's game end does; returns the completed count.
    int winDaily(int slot) {
        EXPECT_TRUE(app->selectDailySlot(slot)) << slot;
        return app->dailyProgress.completeLevel(app->currentLevelIndex);
    }
    void winAllDailies() {
        for (int slot = 1; slot <= 3; ++slot)
            winDaily(slot);
    }

    std::string stored(const char* key) const { return store().getString(key, "<unset>"); }
    int32_t carried() const { return store().getInt("oeerf018", 0); }
    /// The three completion flags of "oeerf017", e.g. "0,1,0".
    std::string dailyFlags() const {
        std::string text = stored("oeerf017");
        int commas = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == ',' && ++commas == 3) return text.substr(i + 1);
        return {};
    }

    int transitions = 0;
    bool readyAtLastTransition = false;

private:
    std::function<void(engine::Scene&)> savedHook_;
};

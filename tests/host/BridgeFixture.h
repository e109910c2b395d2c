#pragma once
// What the host bridge needs around it, and no more: a fresh engine, a GameApp that exists but
// has not launched (so nothing has called the host yet), its CrossPlat, and a log capture.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/host/HostChannel.h"
#include "engine/storage/SettingsStore.h"
#include "host/CrossPlat.h"

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        engine::settingsStore().open(""); // memory only, empty
        engine::FileUtils::get().setResourceRoot(NUMBREL_TEST_BINARY_DIR "/assets");
        previousSink_ = engine::setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
        app = createGameApp();
        app->crossPlat = std::make_unique<CrossPlat>();
        app->buildLevels();
        // The built-in answers, whatever an earlier suite installed.
        CrossPlat::setDateHandlers(nullptr, nullptr);
    }

    void TearDown() override {
        engine::Director::reset();
        destroyGameApp();
        app = nullptr;
        engine::setHostChannel(nullptr);
        engine::setLogSink(previousSink_);
    }

    void tick() { engine::Director::get().tick(1.0f / 60.0f); }

    /// Runs an empty scene tagged as the title scene (the waiting overlay goes on it).
    engine::Scene* runTitleScene() {
        auto scene = engine::Node::create<engine::Scene>();
        scene->setSceneTag(SceneTags::title);
        engine::Director::get().runWithScene(std::move(scene));
        return engine::Director::get().getRunningScene();
    }

    bool logContains(const std::string& text) const {
        for (const std::string& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    GameApp* app = nullptr;
    std::vector<std::string> logLines;

private:
    engine::LogSink previousSink_;
};

#pragma once
// The engine's own tests start here: a fresh director running one empty scene, on the headless
// backend, reset again after the test so nothing of it reaches the next.

#include <gtest/gtest.h>
#include <memory>

#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"

class EmptySceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        auto scene = std::make_unique<engine::Scene>();
        scene_ = scene.get();
        engine::Director::get().runWithScene(std::move(scene));
    }
    void TearDown() override { engine::Director::reset(); }

    engine::HeadlessBackend backend_;
    /// The running scene; the director owns it.
    engine::Scene* scene_ = nullptr;
};

// Actions kept out of the heap: call-backs stored in the action itself (lambdas, function
// pointers, std::function), sequences and spawns whose steps live in pooled blocks of every size,
// copies made by clone(), and blocks reused while call-backs stop and start actions in the same
// tick, or made on one thread and freed on another.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "support/EmptySceneFixture.h"

using namespace engine;

namespace {

std::vector<std::string>* gLog = nullptr;
void logFree() {
    gLog->push_back("free function");
}

class ActionStorage : public EmptySceneFixture {
protected:
    void SetUp() override {
        EmptySceneFixture::SetUp();
        node_ = scene_->addChild(std::make_unique<Node>());
        gLog = &log_;
    }
    void TearDown() override {
        EmptySceneFixture::TearDown();
        gLog = nullptr;
    }

    Node* node_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(ActionStorage, EveryKindOfCallBackRunsOnceInItsPlace) {
    // Captures far larger than std::function keeps inline.
    const std::array<int, 12> big{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::string word = "a text longer than any small-string buffer";
    void (*nothing)() = nullptr;
    std::function<void()> wrapped = [this] { log_.push_back("std::function"); };
    node_->runAction(sequence(callFunc([this, big, word] {
                                  int sum = 0;
                                  for (int v : big)
                                      sum += v;
                                  log_.push_back(word + " " + std::to_string(sum));
                              }),
                              delayTime(0.1), callFunc(&logFree), callFunc(nothing), callFunc(wrapped),
                              callFunc(std::function<void()>()),
                              callFunc([this] { log_.push_back("end"); })));
    backend_.advance(0.5);
    EXPECT_EQ(log_, (std::vector<std::string>{word + " 78", "free function", "std::function", "end"}));
    EXPECT_EQ(Director::get().getActionManager().size(), 0u);
}

TEST_F(ActionStorage, AMutableCallBackKeepsItsStateAcrossRepeats) {
    node_->runAction(repeat(sequence(delayTime(0.1), callFunc([this, count = 0]() mutable {
                                         log_.push_back(std::to_string(++count));
                                     })),
                            3));
    backend_.advance(1.0);
    EXPECT_EQ(log_, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(ActionStorage, SequencesAndSpawnsOfAnyLengthRunEveryStepInOrder) {
    // 40 steps need a block beyond the pooled sizes; 3 and 20 fit in them.
    for (size_t length : {size_t(1), size_t(3), size_t(20), size_t(40)}) {
        SCOPED_TRACE(length);
        SetUp();
        log_.clear();
        std::vector<ActionPtr> steps;
        std::vector<ActionPtr> parts;
        for (size_t i = 0; i < length; ++i) {
            steps.push_back(
                sequence(delayTime(0.01), callFunc([this, i] { log_.push_back("s" + std::to_string(i)); })));
            parts.push_back(sequence(delayTime(0.01 * static_cast<double>(i + 1)),
                                     callFunc([this, i] { log_.push_back("p" + std::to_string(i)); })));
        }
        // The array form the variadic factories use, and the vector form.
        std::vector<ActionPtr> spawnParts = std::move(parts);
        node_->runAction(detail::sequenceOf(steps.data(), steps.size()));
        node_->runAction(spawn(std::move(spawnParts)));
        backend_.advance(0.01 * static_cast<double>(length) + 0.1, 0.001);
        std::vector<std::string> sequenceOrder, spawnOrder;
        for (const std::string& entry : log_)
            (entry[0] == 's' ? sequenceOrder : spawnOrder).push_back(entry);
        ASSERT_EQ(sequenceOrder.size(), length);
        ASSERT_EQ(spawnOrder.size(), length);
        for (size_t i = 0; i < length; ++i) {
            EXPECT_EQ(sequenceOrder[i], "s" + std::to_string(i));
            EXPECT_EQ(spawnOrder[i], "p" + std::to_string(i));
        }
    }
}

TEST_F(ActionStorage, AClonedSequenceRunsOnItsOwnWithCopiedCallBacks) {
    ActionPtr original = sequence(delayTime(0.1), spawn(moveBy(0.1, Vec2(10, 0)), delayTime(0.2)),
                                  callFunc([this, tag = std::string("done")] { log_.push_back(tag); }));
    ActionPtr copy = original->clone();
    EXPECT_DOUBLE_EQ(copy->getDuration(), 0.3);
    Node* other = scene_->addChild(std::make_unique<Node>());
    node_->runAction(std::move(original));
    backend_.advance(0.15);
    other->runAction(std::move(copy));
    backend_.advance(0.5);
    EXPECT_EQ(log_, (std::vector<std::string>{"done", "done"}));
    EXPECT_FLOAT_EQ(node_->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 10.0f);
}

TEST_F(ActionStorage, BlocksAreReusedSafelyWhileCallBacksStopAndStartActions) {
    // Each round a call-back stops every action of its node, the running sequence included, and
    // starts new ones of other sizes in the same tick; freed blocks are handed out again at once.
    int rounds = 0;
    std::function<void()> round = [&] {
        ++rounds;
        node_->stopAllActions();
        if (rounds >= 200) return;
        node_->runAction(sequence(delayTime(0.005), callFunc([&] { round(); })));
        node_->runAction(spawn(moveBy(0.5, Vec2(1, 0)), scaleTo(0.5, 2.0f), fadeTo(0.5, 10)));
        node_->runAction(repeatForever(sequence(tintTo(0.01, Color3B(1, 2, 3)), delayTime(0.01))));
    };
    node_->runAction(callFunc([&] { round(); }));
    backend_.advance(3.0, 0.005);
    EXPECT_EQ(rounds, 200);
    EXPECT_EQ(Director::get().getActionManager().size(), 0u);
}

TEST_F(ActionStorage, AnActionMadeOnAnotherThreadRunsAndIsFreedHere) {
    ActionPtr made;
    std::thread worker([&] {
        made = sequence(delayTime(0.1), callFunc([this] { log_.push_back("ran"); }));
        // And one that is made and dropped there, with that thread's own blocks.
        ActionPtr dropped = spawn(delayTime(1), delayTime(2));
    });
    worker.join();
    node_->runAction(std::move(made));
    backend_.advance(0.5);
    EXPECT_EQ(log_, (std::vector<std::string>{"ran"}));
}

} // namespace

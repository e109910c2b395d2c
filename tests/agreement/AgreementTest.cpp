// The play scene and the rules alone agree: every golden script is played through the scene,
// and every input the scene hands the rules (swipes, timer ticks and expiries, and each step
// of a move as the scene's timeline reaches it) is played again on a board of the rules' own,
// with a copy of the random source as the scene's rules call finds it. The two boards must be
// equal before every input (so at every settled moment), and the step the rules run next must
// be the one the scene's timeline shows. A rule decided or a board changed in the scene alone
// shows up here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptReader.h"
#include "Simulator.h"
#include "board/PlayScene.h"
#include "board/RulesTrace.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "rules/BoardState.h"
#include "rules/Move.h"
#include "rules/MoveTimers.h"
#include "rules/TileSupply.h"

namespace {

std::string describe(const rules::BoardState& a, const rules::BoardState& b) {
    std::ostringstream out;
    for (int d = 0; d < rules::kRowCount; ++d)
        if (a.row(d) != b.row(d) || a.locked[static_cast<size_t>(d)] != b.locked[static_cast<size_t>(d)])
            out << " row " << d;
    if (a.queue != b.queue) out << " queue";
    if (!(a.score == b.score)) out << " score";
    if (a.timeLeft != b.timeLeft) out << " timeLeft " << a.timeLeft << "/" << b.timeLeft;
    if (!(a.timers == b.timers)) out << " timers";
    if (!(a.move == b.move)) out << " move";
    if (a.ended != b.ended || a.won != b.won) out << " end";
    if (a.lastDirection != b.lastDirection) out << " lastDirection";
    if (a.nonPositiveRun != b.nonPositiveRun || !(a.placed == b.placed)) out << " supply";
    if (!(a.chances == b.chances) || !(a.setup == b.setup)) out << " setup";
    return out.str();
}

class RulesAlone : public RulesTrace {
public:
    void boardSet(const rules::BoardState& board) override { shadows_[&board] = board; }

    void input(const rules::BoardState& board, const RulesInput& in) override {
        ++inputs;
        auto it = shadows_.find(&board);
        if (it == shadows_.end()) {
            fail("an input before the board was dealt");
            shadows_[&board] = board;
            return;
        }
        rules::BoardState& shadow = it->second;
        // How far the timers have run is the scene's frame clock: time going by is input too.
        shadow.timers.sinceTick = board.timers.sinceTick;
        shadow.timers.moveTimerLeft = board.timers.moveTimerLeft;
        if (!(shadow == board)) {
            fail("the boards differ before input " + std::to_string(static_cast<int>(in.kind)) + ":" +
                 describe(board, shadow));
            shadow = board;
        }
        if (board.settled()) ++settledComparisons;
        engine::Random random = engine::sharedRandom();
        apply(shadow, in, random);
    }

    /// The running play scene's board against its shadow, at the end of a script.
    void compareFinal(const rules::BoardState& board) {
        auto it = shadows_.find(&board);
        if (it == shadows_.end()) return;
        it->second.timers.sinceTick = board.timers.sinceTick;
        it->second.timers.moveTimerLeft = board.timers.moveTimerLeft;
        if (!(it->second == board)) fail("the boards differ at the end:" + describe(board, it->second));
    }

    void forget() { shadows_.clear(); }

    std::vector<std::string> failures;
    long inputs = 0;
    long settledComparisons = 0;
    long steps = 0;
    std::string script;

private:
    void fail(const std::string& what) {
        if (failures.size() < 20) failures.push_back(script + ": " + what);
    }

    void apply(rules::BoardState& s, const RulesInput& in, engine::Random& random) {
        using K = RulesInput::Kind;
        switch (in.kind) {
        case K::Swipe:
            rules::beginSwipe(s, in.value, in.flag);
            break;
        case K::Place:
            rules::beginPlacement(s, in.value);
            break;
        case K::Expire:
            rules::expireMoveTimer(s, random);
            break;
        case K::Step: {
            ++steps;
            const rules::StepOutcome out = rules::runMoveStep(s, random);
            if (static_cast<int>(out.step) != in.value)
                fail(std::string("the scene showed a ") +
                     rules::stepName(static_cast<rules::MoveStep>(in.value)) + " step where the rules ran " +
                     rules::stepName(out.step));
            break;
        }
        case K::Advance:
            rules::advanceQueue(s, random);
            break;
        case K::StartPanic:
            rules::startPanic(s);
            break;
        case K::StrikePanic:
            rules::strikePanic(s);
            break;
        case K::StopPanic:
            rules::stopPanic(s);
            break;
        case K::StartMoveTimer:
            rules::startMoveTimer(s);
            break;
        case K::StopMoveTimer:
            rules::stopMoveTimer(s);
            break;
        case K::EndGame:
            rules::endGame(s, in.flag);
            break;
        }
    }

    std::map<const rules::BoardState*, rules::BoardState> shadows_;
};

std::vector<std::string> goldenScripts() {
    std::vector<std::string> paths;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(NUMBREL_SOURCE_DIR) + "/tests/golden/scripts"))
        if (entry.path().extension() == ".sim") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

constexpr int kShards = 8;

class Agreement : public ::testing::TestWithParam<int> {};

TEST_P(Agreement, TheSceneAndTheRulesAloneReachTheSameBoardsOverTheGoldenScripts) {
    const std::vector<std::string> scripts = goldenScripts();
    ASSERT_GT(scripts.size(), 300u) << "the golden scripts are missing";
    RulesAlone rules;
    PlayScene::setRulesTrace(&rules);
    int played = 0;
    for (size_t i = static_cast<size_t>(GetParam()); i < scripts.size(); i += kShards) {
        rules.script = std::filesystem::path(scripts[i]).filename().string();
        std::string text;
        std::string error;
        ASSERT_TRUE(sim::readLimitedFile(scripts[i], 1u << 20, text, error)) << error;
        sim::ScriptError parseError;
        auto commands = sim::parseScript(text, parseError);
        ASSERT_TRUE(commands.has_value())
            << rules.script << ":" << parseError.line << ": " << parseError.message;
        std::ostringstream out;
        {
            sim::Simulator simulator;
            simulator.run(*commands, out);
            if (auto* scene = dynamic_cast<PlayScene*>(engine::Director::get().getRunningScene()))
                rules.compareFinal(scene->board);
        }
        rules.forget();
        ++played;
    }
    PlayScene::setRulesTrace(nullptr);
    for (const std::string& f : rules.failures)
        ADD_FAILURE() << f;
    EXPECT_GT(played, 0);
    EXPECT_GT(rules.steps, 100);
    EXPECT_GT(rules.settledComparisons, 100);
    std::printf("%d scripts, %ld inputs, %ld move steps, %ld comparisons at settled moments\n", played,
                rules.inputs, rules.steps, rules.settledComparisons);
}

INSTANTIATE_TEST_SUITE_P(Shards, Agreement, ::testing::Range(0, kShards));

} // namespace

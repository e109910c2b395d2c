// Keys that play swipes: which key means which direction, that the swipe reaches the game as an
// ordinary touch, and that on the real play scene it places the centre tile like a finger does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyboardSwipe.h"
#include "SceneProbe.h"
#include "board/InstructionPanel.h"
#include "board/PlayScene.h"
#include "engine/graphics/Sprite.h"
#include "support/GameFixture.h"
#include "tile/GameTile.h"

namespace {

TEST(KeyboardSwipe, ArrowsWasdAndHjklNameTheFourDirections) {
    struct Case {
        const char* key;
        int direction;
    };
    const Case cases[] = {{"Up", 0},      {"Right", 1},  {"Down", 2}, {"Left", 3}, {"W", 0},     {"D", 1},
                          {"S", 2},       {"A", 3},      {"k", 0},    {"l", 1},    {"j", 2},     {"h", 3},
                          {"Return", -1}, {"Space", -1}, {"Q", -1},   {"", -1},    {"Upper", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(desktop::swipeDirectionForKey(c.key), c.direction) << c.key;
}

TEST(KeyboardSwipe, GestureGoesFromTheCentreInTheDirection) {
    const engine::Vec2 c(100, 200);
    const engine::Vec2 ends[4] = {{100, 250}, {150, 200}, {100, 150}, {50, 200}};
    for (int d = 0; d < 4; ++d) {
        desktop::SwipeGesture g = desktop::swipeGesture(c, 50, d);
        EXPECT_EQ(g.start, c);
        EXPECT_EQ(g.end, ends[d]) << d;
    }
}

// The swipe is one complete touch, the same events a finger's drag produces.
TEST(KeyboardSwipe, ReachesListenersAsOneWholeTouch) {
    engine::Director::reset();
    engine::HeadlessBackend backend(engine::Size(540, 960));
    auto scene = engine::Node::create<engine::Scene>();
    std::vector<std::string> seen;
    engine::TouchListener listener;
    listener.swallowTouches = true;
    listener.onTouchBegan = [&](engine::Touch& t) {
        seen.push_back("began " + std::to_string(int(t.getLocation().x)) + "," +
                       std::to_string(int(t.getLocation().y)));
        return true;
    };
    listener.onTouchMoved = [&](engine::Touch& t) {
        seen.push_back("moved " + std::to_string(int(t.getLocation().x)) + "," +
                       std::to_string(int(t.getLocation().y)));
    };
    listener.onTouchEnded = [&](engine::Touch& t) {
        seen.push_back("ended " + std::to_string(int(t.getLocation().x)) + "," +
                       std::to_string(int(t.getLocation().y)));
    };
    engine::Director::get().getEventDispatcher().addTouchListener(scene.get(), listener);
    engine::Director::get().runWithScene(std::move(scene));
    backend.tick(1.0 / 60);

    desktop::injectSwipe(engine::Director::get().getEventDispatcher(),
                         desktop::swipeGesture(engine::Vec2(270, 400), 120, 1));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"began 270,400", "moved 330,400", "moved 390,400", "ended 390,400"}));
    engine::Director::reset();
}

TEST(SwipeKeyQueue, AKeyDuringAMoveWaitsOneMoveAheadThenPlays) {
    // Each step: a key (or none) at a time with the board ready or not, and what is played.
    struct Step {
        double t;
        bool ready;
        int key;    // -1: no key, only the frame's poll
        int played; // what press or poll hands back
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"ready: at once", {{0.0, true, 1, 1}, {0.1, true, -1, -1}}},
        {"during a move: when it ends", {{0.0, false, 2, -1}, {0.1, false, -1, -1}, {0.3, true, -1, 2}, {0.4, true, -1, -1}}},
        {"the last key wins", {{0.0, false, 2, -1}, {0.1, false, 3, -1}, {0.3, true, -1, 3}}},
        {"waited too long", {{0.0, false, 0, -1}, {desktop::SwipeKeyQueue::kLongestWait + 0.1, true, -1, -1}}},
        {"a key when ready drops the waiting one", {{0.0, false, 0, -1}, {0.1, true, 1, 1}, {0.2, true, -1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop::SwipeKeyQueue queue;
        for (const Step& step : c.steps) {
            const int played = step.key >= 0 ? queue.press(step.key, step.ready, step.t) : queue.poll(step.ready, step.t);
            EXPECT_EQ(played, step.played) << "at " << step.t;
        }
    }
    desktop::SwipeKeyQueue queue;
    queue.press(1, false, 0.0);
    queue.clear(); // the play scene went
    EXPECT_EQ(queue.poll(true, 0.1), -1);
}

class KeyboardSwipeOnBoard : public GameFixture {
protected:
    void startLevel(int index) {
        ASSERT_TRUE(app->selectCampaignLevel(index));
        app->isDailyMode = false;
        auto scene = PlayScene::create();
        ASSERT_TRUE(scene);
        engine::Director::get().replaceScene(std::move(scene));
        tick();
        // Play begins from the pre-game panel's START button.
        PlayScene* s = board();
        if (s && s->probe().panel.startButton && s->probe().panel.startButton->isVisible()) {
            tap(s->probe().panel.startButton->getParent()->convertToWorldSpace(
                s->probe().panel.startButton->getPosition()));
            advance(1.5);
        }
    }
    PlayScene* board() const { return dynamic_cast<PlayScene*>(runningScene()); }
    void keySwipe(int direction) {
        float x = 0, y = 0;
        ASSERT_TRUE(sim::boardCentre(x, y));
        desktop::injectSwipe(
            engine::Director::get().getEventDispatcher(),
            desktop::swipeGesture(engine::Vec2(x, y), sim::swipeDistance() * 1.5f, direction));
    }
};

TEST_F(KeyboardSwipeOnBoard, EachDirectionPlacesTheCentreTileInItsRow) {
    for (int direction : {0, 1, 2, 3}) {
        startLevel(9); // past the tutorial levels, so every direction is open
        PlayScene* s = board();
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->inputEnabled);
        const GameTile* centre = s->probe().view.centreTile;
        ASSERT_TRUE(centre);
        // With the fixture's seed each of these boards starts with a plain number.
        ASSERT_FALSE(centre->isMimic || centre->isStuck || centre->isStar);
        const int number = centre->tileNumber;
        keySwipe(direction);
        advance(1.0);
        for (int d = 0; d < 4; ++d) {
            const PlayScene::Row& row = s->probe().view.rowForDirection(d);
            EXPECT_EQ(BoardView::occupiedCount(row), d == direction ? 1 : 0)
                << "swipe " << direction << ", row " << d;
        }
        EXPECT_EQ(s->probe().view.rowForDirection(direction)[0]->tileNumber, number)
            << "direction " << direction;
    }
    EXPECT_EQ(missingAssets(), 0);
}

// On the real board: the second key lands while the first move still animates, and is played
// when the board takes swipes again, so both tiles are placed.
TEST_F(KeyboardSwipeOnBoard, ASecondKeyDuringTheFirstMoveIsPlayedWhenTheMoveEnds) {
    startLevel(9);
    PlayScene* s = board();
    ASSERT_TRUE(s);
    ASSERT_TRUE(sim::playSceneTakesSwipes());
    desktop::SwipeKeyQueue queue;
    double now = 0.0;
    auto press = [&](int direction) {
        const int played = queue.press(direction, sim::playSceneTakesSwipes(), now);
        if (played >= 0) keySwipe(played);
    };
    press(0);
    tick();
    now += 1.0 / 60;
    ASSERT_FALSE(sim::playSceneTakesSwipes()) << "the first move is under way";
    press(1);
    EXPECT_EQ(queue.waiting(), 1);
    for (int frame = 0; frame < 90; ++frame) {
        const int played = queue.poll(sim::playSceneTakesSwipes(), now);
        if (played >= 0) keySwipe(played);
        tick();
        now += 1.0 / 60;
    }
    EXPECT_EQ(queue.waiting(), -1);
    EXPECT_EQ(BoardView::occupiedCount(s->probe().view.rowForDirection(0)), 1);
    EXPECT_EQ(BoardView::occupiedCount(s->probe().view.rowForDirection(1)), 1)
        << "the key typed ahead was played";
    EXPECT_EQ(missingAssets(), 0);
}

// The front ends' routing of swipe keys on the real play scene: the level's panel and the pause
// panel keep their arrows for the focus, a finger on the screen or a move under way makes a
// key wait, and the live board takes the rest.
TEST_F(KeyboardSwipeOnBoard, SwipeKeysReachOnlyTheLiveBoard) {
    bool touchDown = false;
    desktop::BoardSwipeKeys keys([&] { return touchDown; }, [] { return engine::Size(540, 960); });
    double now = 0.0;
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            keys.frame(now);
            tick();
            now += 1.0 / 60;
        }
    };
    auto placed = [](PlayScene* s) {
        int count = 0;
        for (int d = 0; d < 4; ++d)
            count += BoardView::occupiedCount(s->probe().view.rowForDirection(d));
        return count;
    };

    // With the fixture's seed this level's first four tiles are plain numbers.
    ASSERT_TRUE(app->selectCampaignLevel(6));
    app->isDailyMode = false;
    auto made = PlayScene::create();
    ASSERT_TRUE(made);
    engine::Director::get().replaceScene(std::move(made));
    tick();
    PlayScene* s = board();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->phase(), PlayPhase::PreGame);
    keys.keyPressed("Up", now);
    frames(60);
    EXPECT_EQ(placed(s), 0) << "a swipe went under the level's panel";
    EXPECT_EQ(s->phase(), PlayPhase::PreGame) << "an arrow key acted on the level's panel";
    EXPECT_EQ(keys.waiting(), -1);

    tap(s->probe().panel.startButton->getParent()->convertToWorldSpace(
        s->probe().panel.startButton->getPosition()));
    advance(1.5);
    ASSERT_EQ(s->phase(), PlayPhase::Playing);
    keys.keyPressed("Up", now);
    keys.keyPressed("Left", now); // during the first move
    EXPECT_EQ(keys.waiting(), 3);
    frames(90);
    EXPECT_EQ(placed(s), 2);

    touchDown = true;
    auto plain = [](const GameTile* t) { return t && !t->isMimic && !t->isStuck && !t->isStar; };
    ASSERT_TRUE(plain(s->probe().view.centreTile)) << "the check below needs a tile a swipe places";
    keys.keyPressed("Down", now);
    frames(30);
    EXPECT_EQ(placed(s), 2) << "a key swiped under a finger";
    touchDown = false;
    frames(90);
    EXPECT_EQ(placed(s), 3) << "the key kept while the finger was down";

    backend->key(engine::KeyCode::Back);
    advance(1.0);
    ASSERT_EQ(s->phase(), PlayPhase::Paused);
    ASSERT_TRUE(plain(s->probe().view.centreTile)) << "the check below needs a tile a swipe places";
    keys.keyPressed("Right", now);
    frames(60);
    EXPECT_EQ(placed(s), 3) << "a swipe went under the pause panel";
    EXPECT_EQ(s->phase(), PlayPhase::Paused) << "an arrow key closed the pause panel";
    EXPECT_EQ(keys.waiting(), -1);
    EXPECT_EQ(missingAssets(), 0);
}

} // namespace

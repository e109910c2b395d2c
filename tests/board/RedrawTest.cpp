// Between moves the board is a picture of the rules' state: a play scene rebuilt from a settled
// board (and its selection) shows exactly what the scene that played to it shows.

#include "BoardFixture.h"
#include "board/Hud.h"
#include "board/TimerDisplay.h"
#include "rules/BoardState.h"
#include "rules/Chooser.h"

namespace {

class RedrawTest : public BoardFixture {
protected:
    /// Everything the board shows, as text.
    std::string picture() const {
        std::string out;
        auto tileText = [&](const GameTile* t) {
            out += std::to_string(t->tileNumber) + (t->isStar ? "*" : "") + (t->isMimic ? "M" : "") +
                   (t->isStuck ? "S" : "") + (t->isRebound ? "r" : "") + " " + t->skinPrefix +
                   (t->numberSkeleton->isVisible() ? " " + t->numberSkeleton->getSkinName() : "") +
                   (t->blankSkeleton->isVisible() ? " blank" : "") + "|";
        };
        for (int d = PlayScene::Up; d <= PlayScene::Left; ++d) {
            for (const GameTile* t : scene->probe().view.rowForDirection(d))
                tileText(t);
            const engine::Label* label = scene->probe().view.labelForDirection(d);
            out += "\n" + label->getString() + (label->isVisible() ? " shown" : " hidden") +
                   (scene->probe().view.lockIconForDirection(d)->isVisible() ? " locked" : "") + "\n";
        }
        for (const GameTile* t :
             {scene->probe().view.centreTile, scene->probe().view.nextTile, scene->probe().view.thirdTile})
            tileText(t);
        out += "\noutline " + scene->probe().view.centreOutline->getSkinName() +
               (scene->probe().view.centreOutline->isVisible() ? "" : " hidden");
        out += "\nprogress " + scene->probe().hud.progressLabel->getString();
        out += "\ntime " + scene->probe().timers.label->getString();
        return out;
    }

    /// Plays the shared chooser's moves to a settled board that has seen locks and clears.
    void playSome(int moves) {
        for (int i = 0; i < moves && !scene->gameEnded(); ++i) {
            swipe(rules::chooseDirection(scene->board));
            settle();
        }
        // Long enough for the last notification and score tags to pass.
        advance(3.0);
    }
};

TEST_F(RedrawTest, ASceneRebuiltFromASettledBoardShowsWhatThePlayedSceneShows) {
    struct {
        const char* name;
        Selection selection;
        int moves;
    } cases[] = {
        {"campaign, every tile kind", {0, 20, 100000}, 40},
        {"rebound marks", {3, 20, 100000}, 25},
        {"compactor", {6, 30, 100000}, 30},
        {"panic countdown", {8, 30, 100000, 60}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startGame(c.selection);
        scene->pressedStartPhase2();
        playSome(c.moves);
        ASSERT_FALSE(scene->gameEnded());
        ASSERT_TRUE(scene->board.settled());
        // Some rows must have been used for the picture to say anything.
        int filled = 0;
        for (int d = 0; d < 4; ++d)
            filled += rules::occupiedCount(scene->board.row(d));
        EXPECT_GT(filled, 3);
        const std::string played = picture();
        const rules::BoardState settled = scene->board;

        PlaySelection selection;
        selection.goalType = c.selection.goalType;
        selection.goalValue = c.selection.goalValue;
        selection.goalTime = c.selection.goalTime;
        selection.levelIndex = c.selection.levelIndex;
        auto rebuilt = PlayScene::create(selection, settled);
        ASSERT_NE(rebuilt, nullptr);
        PlayScene* raw = rebuilt.get();
        engine::Director::get().replaceScene(std::move(rebuilt));
        tick();
        raw->startPlayAtOnce();
        scene = raw;
        EXPECT_EQ(scene->board, settled);
        EXPECT_EQ(picture(), played);
    }
}

} // namespace

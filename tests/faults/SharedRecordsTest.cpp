// Two games-services records on one file (the simulator beside the game): each flush keeps
// what the other wrote, an achievement once unlocked stays unlocked, and a lower score written
// later never replaces a better one.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/LocalGamesServices.h"
#include "storage/StoreTestSupport.h"

namespace {

using engine::LocalGamesServices;

TEST(SharedRecords, TwoRecordsOnOneFileKeepEveryUnlockAndTheBetterScore) {
    storetest::ScratchFolder folder;
    LocalGamesServices first, second;
    for (LocalGamesServices* services : {&first, &second}) {
        services->openInFolder(folder.path());
        services->init();
        services->signIn();
    }
    first.submitScore("classic", 120000);
    first.unlockAchievement("classicGood");
    // The second knew of neither when it opened: to it, 60000 is a new best.
    second.submitScore("classic", 60000);
    second.submitScore("rebound", 7000);
    second.unlockAchievement("basics");
    EXPECT_EQ(second.bestScores().at("classic"), 120000) << "it learnt the better score from the file";

    first.submitScore("detonator", 500);
    LocalGamesServices reread;
    reread.openInFolder(folder.path());
    EXPECT_EQ(reread.bestScores(),
              (std::map<std::string, int64_t>{{"classic", 120000}, {"detonator", 500}, {"rebound", 7000}}));
    EXPECT_EQ(reread.unlockedAchievements(), (std::vector<std::string>{"basics", "classicGood"}));
}

} // namespace

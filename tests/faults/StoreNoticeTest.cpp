// The player's side of a damaged store: the game starts from the last good copy (at most the
// last flush lost) and says so once, with the host's text or a short English one, on whichever
// scenes run during the few seconds it shows.

#include <filesystem>

#include "FaultFixture.h"
#include "saved/SavedState.h"
#include "app/StoreNoticeBanner.h"
#include "engine/storage/SettingsStore.h"
#include "storage/StoreTestSupport.h"

namespace {

struct HostText {
    const char* name;
    bool hostHasIt;
    const char* expected;
};

class RestoredStore : public FaultFixture, public testing::WithParamInterface<HostText> {
protected:
    void beforeLaunch() override {
        // Two flushes of a player twenty levels in, then one byte of the store file damaged.
        store().setInt(SavedState::playerLevelKey, 7 * 19);
        ASSERT_TRUE(store().flush());
        store().setInt(SavedState::playerLevelKey, 7 * 20);
        ASSERT_TRUE(store().flush());
        const std::string path = dataFolder.path() + "/" + engine::SettingsStore::fileName;
        std::string bytes = storetest::readWhole(path);
        bytes[bytes.size() / 2] ^= 0x04;
        storetest::writeWhole(path, bytes);
        if (GetParam().hostHasIt)
            host.texts[StoreNoticeBanner::restoredKey] = "YOUR PROGRESS CAME BACK";
        else
            host.textsAnswerKeys = false;
        store().openInFolder(dataFolder.path()); // as the front-end opens it at start-up
    }
    engine::Node* banner() const { return runningScene() ? runningScene()->getChildByTag(StoreNoticeBanner::kTag) : nullptr; }
    std::string bannerText() const {
        engine::Node* node = banner();
        if (!node) return {};
        for (const auto& child : node->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child.get())) return label->getString();
        return {};
    }
};

TEST_P(RestoredStore, GameStartsFromTheLastGoodCopyAndSaysSoOnceAcrossScenes) {
    ASSERT_TRUE(launched);
    EXPECT_EQ(app->getSaveFileLevel(), 19) << "the previous flush, not a fresh install";
    EXPECT_TRUE(std::filesystem::exists(dataFolder.path() + "/settings.store.corrupt-1"));

    tick();
    EXPECT_EQ(app->storeNotices.showing(), GetParam().expected);
    EXPECT_EQ(bannerText(), GetParam().expected);

    // The splash hands over to the menus: the banner follows onto the new scene.
    advance(2.5);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(bannerText(), GetParam().expected);

    advance(StoreNoticeBanner::kShowSeconds);
    EXPECT_EQ(banner(), nullptr);
    EXPECT_TRUE(app->storeNotices.showing().empty());

    // The game goes on from there and its next save puts the store file back.
    visitTitlePages();
    advance(StoreNoticeBanner::kShowSeconds);
    EXPECT_TRUE(app->storeNotices.showing().empty()) << "told once";
    engine::SettingsStore reader;
    reader.openInFolder(dataFolder.path());
    EXPECT_FALSE(reader.restoredFromPrevious());
    EXPECT_EQ(reader.getInt(SavedState::playerLevelKey, 0), 7 * 19);
    EXPECT_EQ(missingAssets(), 0);
    EXPECT_EQ(errorLines(), 0);
}

std::string hostTextName(const testing::TestParamInfo<HostText>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Texts, RestoredStore,
                         testing::Values(HostText{"HostText", true, "YOUR PROGRESS CAME BACK"},
                                         HostText{"NoHostText", false, "PROGRESS RESTORED FROM THE LAST GOOD COPY"}),
                         hostTextName);

} // namespace

// The pause panel's settings view in the shapes and languages where its range labels ran into
// their tiles.
#include <gtest/gtest.h>

#include <string>

#include "board/InstructionPanel.h"
#include "board/PlayScene.h"
#include "engine/graphics/Label.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "support/GameFixture.h"

namespace {

// One frame size and language to lay the panel out in. The fixture reads both before the
// application launches.
struct PanelShape {
    float width;
    float height;
    const char* language;
};
void PrintTo(const PanelShape& s, std::ostream* os) { *os << s.width << "x" << s.height << " " << s.language; }

// Turns the test parameter into the host's frame size and language, so each shape gets a launch of
// its own.
class RangeLabels : public GameFixture, public ::testing::WithParamInterface<PanelShape> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }
    void beforeLaunch() override {
        host.language = GetParam().language;
        // Only the Korean cases bring their own label texts. The other languages set nothing here.
        if (host.language == "ko") host.texts = {{"MIN", "\xEC\xB5\x9C\xEC\x86\x8C"}, {"MAX", "\xEC\xB5\x9C\xEB\x8C\x80"}};
    }
};

// Strict comparisons, so boxes that merely touch do not overlap: x ranges 0 to 10 and 10 to 20 are
// apart.
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

TEST_P(RangeLabels, NeitherCoversATileOfTheRange) {
    app->currentGoalType = 0;
    app->currentLevelIndex = 20;
    app->isEndlessMode = false;
    app->isDailyMode = false;
    auto made = PlayScene::create();
    ASSERT_NE(made, nullptr);
    PlayScene* scene = made.get();
    engine::Director::get().replaceScene(std::move(made));
    tick();
    // The settings items exist to be measured only once this view is open, so it comes before the
    // probe is read.
    scene->showPregameSettings(true);

    std::vector<engine::Rect> labels, tiles;
    // The items are a mixed list of nodes, so the casts sort them: visible labels on one side,
    // tiles with the two wanted skins on the other.
    for (engine::Node* item : scene->probe().panel.settingsItems) {
        if (auto* label = dynamic_cast<engine::Label*>(item)) {
            if (label->isVisible()) labels.push_back(label->getBoundingBox());
        } else if (auto* tile = dynamic_cast<engine::SkeletonAnimation*>(item)) {
            const std::string& skin = tile->getSkinName();
            if (skin == "-3" || skin == "5") tiles.push_back(tile->getBoundingBox());
        }
    }
    // Without these exact counts the loops below could pass by comparing nothing.
    ASSERT_EQ(labels.size(), 2u);
    ASSERT_EQ(tiles.size(), 2u);
    for (const engine::Rect& label : labels) {
        // Shrinking a label far enough would also end an overlap, so its height has a floor:
        // beside a tile 100 high it must be taller than 30.
        EXPECT_GT(label.size.height, 0.3f * tiles[0].size.height) << "still readable";
        for (const engine::Rect& tile : tiles)
            EXPECT_FALSE(overlaps(label, tile))
                << "label [" << label.getMinX() << ", " << label.getMaxX() << "] tile [" << tile.getMinX()
                << ", " << tile.getMaxX() << "]";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RangeLabels,
                         ::testing::Values(PanelShape{540, 960, "en"}, PanelShape{768, 1024, "en"},
                                           PanelShape{540, 1170, "en"}, PanelShape{540, 960, "ko"},
                                           PanelShape{768, 1024, "ko"}, PanelShape{1536, 2048, "de"},
                                           PanelShape{1080, 2400, "ru"}));

} // namespace

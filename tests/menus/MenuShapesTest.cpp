// The menu pages in every screen shape the game lays out for, from a small phone to a tablet and
// the portrait frame of a landscape window: what the pages place stays on the screen and clear
// of its neighbours.

#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "menus/MenuFixture.h"

namespace engine {
// Shapes print as "540x960" in the test list and in failures.
void PrintTo(const Size& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}
} // namespace engine

namespace {

engine::Rect worldBox(const engine::Node* node) {
    return node->getParent()->nodeToWorldTransform().applyToRect(node->getBoundingBox());
}

std::string shapeName(const ::testing::TestParamInfo<engine::Size>& info) {
    return std::to_string(static_cast<int>(info.param.width)) + "x" +
           std::to_string(static_cast<int>(info.param.height));
}

class MenuShapes : public MenuFixture, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }

    void expectOnScreen(const engine::Node* node, const char* what) {
        const engine::Rect box = worldBox(node);
        const engine::Size screen = GetParam();
        EXPECT_GE(box.getMinX(), 0.0f) << what;
        EXPECT_LE(box.getMaxX(), screen.width) << what;
        EXPECT_GE(box.getMinY(), 0.0f) << what;
        EXPECT_LE(box.getMaxY(), screen.height) << what;
    }
};

TEST_P(MenuShapes, TheLevelSelectPageLabelStandsBetweenItsArrows) {
    TitleScene* menu = openMenu(9);
    tapNode(menu->probe().title.levelsButton, 1.0);
    ASSERT_TRUE(menu->probe().pages.levelSelectPage->isVisible());
    for (bool forward : {true, false}) {
        const engine::Rect label = worldBox(menu->probe().levels.pageLabel);
        EXPECT_GT(label.getMinX(), worldBox(menu->probe().levels.pageLeftButton).getMaxX())
            << menu->probe().levels.pageLabel->getString();
        EXPECT_LT(label.getMaxX(), worldBox(menu->probe().levels.pageRightButton).getMinX())
            << menu->probe().levels.pageLabel->getString();
        // The page turns to a two-digit page: "11/11" fits as "01/11" did.
        menu->changePage(!forward);
        advance(0.5);
    }
    for (const engine::Node* node : {static_cast<const engine::Node*>(menu->probe().levels.pageLabel),
                                     static_cast<const engine::Node*>(menu->probe().levels.pageLeftButton),
                                     static_cast<const engine::Node*>(menu->probe().levels.pageRightButton)})
        expectOnScreen(node, "page row");
}

TEST_P(MenuShapes, TheCreditsLogosAndLinesStayOnTheScreen) {
    TitleScene* menu = openMenu(9);
    tapNode(menu->probe().title.creditsButton, 1.0);
    ASSERT_TRUE(menu->probe().pages.creditsPage->isVisible());
    ASSERT_NE(menu->probe().credits.creditsEngineLogo, nullptr);
    expectOnScreen(menu->probe().credits.creditsEngineLogo, "engine logo");
    for (const engine::Label* line : menu->probe().credits.creditNameLabels)
        expectOnScreen(line, line->getString().c_str());
    // Below the name lines, not over them.
    EXPECT_LT(worldBox(menu->probe().credits.creditsEngineLogo).getMaxY(),
              worldBox(menu->probe().credits.creditNameLabels[0]).getMinY());
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuShapes,
                         ::testing::Values(engine::Size(360, 640), engine::Size(540, 960), engine::Size(1080, 2400),
                                           engine::Size(820, 1180), engine::Size(768, 1024),
                                           engine::Size(1536, 2048), engine::Size(405, 720)),
                         shapeName);

} // namespace

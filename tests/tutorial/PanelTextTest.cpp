// The panel text: range tiles laid over the digits by letter index in every script, and the
// shrinking of texts too tall for the panel.

#include <cmath>

#include "TutorialFixture.h"
#include "board/TutorialScript.h"
#include "support/CaseText.h"

namespace {

struct RangeCase {
    const char* language;
    const char* text;
    int threeLetter; // letter index of the "3" of the range line
    int fiveLetter;
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << "{" << c.language << ": " << casetext::quoted(c.text, 40) << ", 3 at letter " << c.threeLetter
         << ", 5 at letter " << c.fiveLetter << "}";
}

class RangeTilesTest : public TutorialFixture, public ::testing::WithParamInterface<RangeCase> {
protected:
    void beforeLaunch() override {
        host.language = GetParam().language;
        host.texts["TUTE_LEVEL2_02"] = GetParam().text;
    }
};

TEST_P(RangeTilesTest, TilesCoverTheDigitsByLetterNotByte) {
    const RangeCase& c = GetParam();
    startLevel(1);
    waitForRestingPanel();
    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 16);
    engine::Label* label = scene->probe().tutorial.tutorialLabel;
    ASSERT_EQ(label->getString(), c.text);
    ASSERT_EQ(label->getLetter(c.threeLetter)->code, U'3');
    ASSERT_EQ(label->getLetter(c.fiveLetter)->code, U'5');

    ASSERT_EQ(label->getChildrenCount(), 2u);
    auto* low = dynamic_cast<engine::SkeletonAnimation*>(label->getChildren()[0].get());
    auto* high = dynamic_cast<engine::SkeletonAnimation*>(label->getChildren()[1].get());
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->getSkinName(), "-3");
    EXPECT_EQ(high->getSkinName(), "5");
    EXPECT_EQ(low->getPosition(), *label->getLetterPosition(c.threeLetter));
    EXPECT_EQ(high->getPosition(), *label->getLetterPosition(c.fiveLetter));
    // One text line high.
    const float lineHeight = label->getContentSize().height / static_cast<float>(label->getStringNumLines());
    EXPECT_NEAR(low->getBoundingBox().size.height, lineHeight, 0.01f * lineHeight);
    EXPECT_EQ(missingAssets(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, RangeTilesTest,
    ::testing::Values(RangeCase{"en", "REMEMBER: TILES GO FROM\n3  TO  5", 24, 31},
                      // Eight Japanese letters and a line break: the "3" is the tenth letter.
                      RangeCase{"ja", "このタイル範囲：\n3  TO  5", 9, 16},
                      RangeCase{"ru", "ДИАПАЗОН ЦИФР:\n3  TO  5", 15, 22},
                      RangeCase{"ru", "ПОМНИТЕ: ДИАПАЗОН ЦИФР:\n3  TO  5", 24, 31},
                      RangeCase{"ko", "유의사항: 타일이동경로\n3  TO  5", 13, 20},
                      RangeCase{"zh-CN", "请记住：砖块数字范围是\n3  TO  5", 12, 19}));

struct ShrinkCase {
    const char* language;
    const char* text;
    bool shrinks;
    bool fits; // four lines or fewer in the end
};

void PrintTo(const ShrinkCase& c, std::ostream* out) {
    *out << "{" << c.language << ": " << casetext::quoted(c.text, 40)
         << (c.shrinks ? ", shrinks" : ", keeps its size") << (c.fits ? ", fits}" : ", overflows}");
}

engine::Rect onScreen(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.nodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
}

class ShrinkTest : public TutorialFixture, public ::testing::WithParamInterface<ShrinkCase> {
protected:
    void beforeLaunch() override {
        host.language = GetParam().language;
        host.texts["TUTE_LEVEL1_01"] = GetParam().text;
        host.texts["TUTE_LEVEL1_02"] = "OK";
    }
};

TEST_P(ShrinkTest, TallTextsShrinkInFivePercentStepsAndStop) {
    const ShrinkCase& c = GetParam();
    startLevel(0);
    waitForRestingPanel();
    engine::Label* label = scene->probe().tutorial.tutorialLabel;
    ASSERT_EQ(label->getString(), c.text);
    const float standard = scene->probe().tutorial.tutorialLabelScale;
    if (c.shrinks) {
        EXPECT_LT(label->getScale(), standard);
        // Whole 5% steps of the standard scale.
        const double steps = std::log(label->getScale() / standard) / std::log(0.95);
        EXPECT_NEAR(steps, std::round(steps), 1e-3);
        EXPECT_GT(label->getScale(), 0.0f);
    } else {
        EXPECT_FLOAT_EQ(label->getScale(), standard);
    }
    EXPECT_EQ(label->getStringNumLines() <= 4, c.fits);
    if (c.fits) {
        // On the panel's face: below its top, above its line, inside its rounded ends.
        const engine::Rect panel = onScreen(*scene->probe().tutorial.tutorialPanel);
        const engine::Rect text = onScreen(*label);
        EXPECT_LE(text.size.height, 0.7f * panel.size.height + 0.5f);
        EXPECT_LE(text.size.width, 0.93f * panel.size.width + 0.5f);
        EXPECT_NEAR(text.getMidX(), panel.getMidX(), 0.5f);
    }

    // The next text starts again from the standard size.
    nextStep();
    EXPECT_EQ(label->getString(), "OK");
    EXPECT_FLOAT_EQ(label->getScale(), standard);
    EXPECT_EQ(label->getStringNumLines(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShrinkTest,
    ::testing::Values(ShrinkCase{"en", "SHORT", false, true},
                      ShrinkCase{
                          "en",
                          "A ROW THAT FILLS ALL SEVEN SLOTS WITHOUT MAKING ELEVEN LOCKS OUT AND TAKES NO "
                          "MORE TILES UNTIL A FULL ROW IS CLEARED SOMEWHERE ELSE ON THE BOARD, SO WATCH "
                          "THE TOTALS OF EVERY ROW BEFORE YOU SWIPE",
                          true, true},
                      // Two lines of an outline font are taller than the panel's face: it
                      // shrinks to the face.
                      ShrinkCase{"ru", "СОБИРАЙТЕ РЯДЫ, СУММА КОТОРЫХ РОВНО 11, И ОНИ ИСЧЕЗНУТ", true, true},
                      // Forced line breaks never fit in four lines, whatever the scale.
                      ShrinkCase{"en", "ONE\nTWO\nTHREE\nFOUR\nFIVE\nSIX", true, false},
                      ShrinkCase{"ru", "ОДИН\nДВА\nТРИ\nЧЕТЫРЕ\nПЯТЬ", true, false},
                      ShrinkCase{"ja", "一\n二\n三\n四\n五\n六\n七", true, false}));

} // namespace

/*
 * Checks how the pixel size of a screen decides the asset folders, the set number and the scale,
 * and how a language code decides the language index, the outline font and the line breaking. One
 * table feeds the same sizes to chooseAssets and to the two aspect checks, so a row shows which
 * shape led to which folders. Aspect is height divided by width. The language table gives an index
 * for a code, and the last test takes such indexes on to fonts.
 */
#include "app/ScreenAdaptation.h"

#include <gtest/gtest.h>

#include "support/CaseText.h"

namespace {

struct ScreenCase {
    float width;
    float height;
    std::vector<std::string> chosenFolders; // after the common ones
    int assetSet;
    float assetScale;
    bool iPadAssets;
    bool sixPlusAssets;
    // Tells what the aspect check says, which is separate from iPadAssets: 1200 x 1920 has the
    // tablet aspect 1.6 but does not get the tablet assets.
    bool iPadAspect;
    bool xAspect;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << "{" << c.width << "x" << c.height << ":";
    for (const std::string& folder : c.chosenFolders)
        *out << " " << folder;
    *out << ", set " << c.assetSet << ", scale " << c.assetScale << "}";
}

// Names a case by its size, such as 1080x1920. The casts drop the decimals, since a test name may
// not hold a point. Names must be unique within the suite, so two rows cannot share a size.
std::string screenName(const ::testing::TestParamInfo<ScreenCase>& info) {
    return std::to_string(static_cast<int>(info.param.width)) + "x" +
           std::to_string(static_cast<int>(info.param.height));
}

class AssetChoiceTable : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(AssetChoiceTable, FoldersSetAndScaleFollowTheScreen) {
    const ScreenCase& c = GetParam();
    AssetChoice choice = chooseAssets(c.width, c.height);

    // The common folders come first and the chosen ones after them. The lists are compared in
    // order, so a swapped pair fails.
    std::vector<std::string> expected = commonSearchFolders;
    expected.insert(expected.end(), c.chosenFolders.begin(), c.chosenFolders.end());
    EXPECT_EQ(choice.searchFolders, expected);
    EXPECT_EQ(choice.assetSet, c.assetSet);
    EXPECT_NEAR(choice.assetScale, c.assetScale, 1e-4);
    EXPECT_EQ(choice.isIPadAssets, c.iPadAssets);
    EXPECT_EQ(choice.isSixPlusAssets, c.sixPlusAssets);

    float aspect = c.height / c.width;
    EXPECT_EQ(isiPadAspectRatio(aspect), c.iPadAspect);
    EXPECT_EQ(isXAspectRatio(aspect), c.xAspect);
}

// Rows in pairs sit on either side of a limit: 1099 and 1100 wide go from "hd" to "sixplus", 650
// and 651 from "sd" to "hd". Different sets can end at the same scale: 0.5 * 1080 / 960 * 0.75 and
// 0.75 * 1242 / 2208 are both 0.421875.
INSTANTIATE_TEST_SUITE_P(
    Screens, AssetChoiceTable,
    ::testing::Values(
        // 16:9 phones: "hd" below 1100 pixels wide, "sixplus" from there.
        ScreenCase{1080, 1920, {"hd"}, 1, 0.421875f, false, false, false, false},
        ScreenCase{1242, 2208, {"sixplus"}, 3, 0.421875f, false, true, false, false},
        ScreenCase{1440, 2560, {"sixplus"}, 3, 0.75f * 1440.0f / 2208.0f, false, true, false, false},
        ScreenCase{1099, 1954, {"hd"}, 1, 0.5f * 1099.0f / 960.0f * 0.75f, false, false, false, false},
        ScreenCase{1100, 1955, {"sixplus"}, 3, 0.75f * 1100.0f / 2208.0f, false, true, false, false},
        // 4:3 tablets.
        ScreenCase{1536, 2048, {"ipadhd"}, 0, 0.75f, true, false, true, false},
        ScreenCase{768, 1024, {"ipad", "hd"}, 1, 0.375f, true, false, true, false},
        ScreenCase{1200, 1599, {"ipad", "hd"}, 1, 0.5f * 1200.0f / 1024.0f, true, false, true, false},
        // Tall phones add their folder and take the general branch.
        ScreenCase{1125,
                   2436,
                   {"iphonex", "hd", "retina35"},
                   1,
                   0.5f * 1125.0f / 960.0f * 0.75f,
                   false,
                   false,
                   false,
                   true},
        ScreenCase{500,
                   1080,
                   {"iphonex", "sd", "non169sd"},
                   2,
                   0.25f * 500.0f / 480.0f * 0.75f,
                   false,
                   false,
                   false,
                   true},
        // Other shapes.
        ScreenCase{
            1200, 1920, {"hd", "retina35"}, 1, 0.5f * 1200.0f / 960.0f * 0.75f, false, false, true, false},
        ScreenCase{480, 800, {"sd", "non169sd"}, 2, 0.1875f, false, false, false, false},
        ScreenCase{
            650, 1300, {"sd", "non169sd"}, 2, 0.25f * 650.0f / 480.0f * 0.75f, false, false, false, false},
        ScreenCase{
            651, 1302, {"hd", "retina35"}, 1, 0.5f * 651.0f / 960.0f * 0.75f, false, false, false, false}),
    screenName);

// The 500 x 1080 row of the table lies on the same limit, as 1080 / 500 is 2.16.
TEST(AspectClasses, BoundariesAreInclusive) {
    EXPECT_TRUE(isXAspectRatio(2.16f));
    EXPECT_FALSE(isXAspectRatio(2.159f));
    // 1.42 and 1.44 lie between the two tablet ranges (820 x 1180 is 1.439): tablet shapes.
    for (float inside : {1.3f, 1.4f, 1.41f, 1.42f, 1.44f, 1.45f, 1.6f, 1180.0f / 820.0f})
        EXPECT_TRUE(isiPadAspectRatio(inside)) << inside;
    // The first two are a hundredth outside the limits 1.3 and 1.6; the last is a 16:9 phone.
    for (float outside : {1.29f, 1.61f, 1.7777f})
        EXPECT_FALSE(isiPadAspectRatio(outside)) << outside;
}

struct LanguageCase {
    const char* code;
    int index;
    bool foreign;
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << "{" << casetext::quoted(c.code) << ": index " << c.index << (c.foreign ? ", foreign}" : "}");
}

class LanguageTable : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageTable, IndexAndForeignnessByExactCode) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(languageIndexForCode(c.code), c.index);
    EXPECT_EQ(isForeignLanguageCode(c.code), c.foreign);
}

// Codes must match exactly: "ja-JP" does not fall back to "ja", and "ZH" is not "zh". Index 0
// covers English and every code here that is not recognised, so it does not tell whether a
// language is foreign. "en" alone is not foreign, while "en-GB" is foreign with index 0.
INSTANTIATE_TEST_SUITE_P(Codes, LanguageTable,
                         ::testing::Values(LanguageCase{"zh-CN", 1, true}, LanguageCase{"zh", 1, true},
                                           LanguageCase{"zh-TW", 1, true}, LanguageCase{"zh-rCN", 1, true},
                                           LanguageCase{"zh-rTW", 1, true}, LanguageCase{"ja", 2, true},
                                           LanguageCase{"ko", 3, true}, LanguageCase{"ru", 4, true},
                                           LanguageCase{"zh-HK", 0, true}, LanguageCase{"ZH", 0, true},
                                           LanguageCase{"ja-JP", 0, true}, LanguageCase{"en", 0, false},
                                           LanguageCase{"en-GB", 0, true}, LanguageCase{"", 0, true}),
                         [](const auto& info) { return casetext::testName(info.param.code); });

TEST(LanguageFonts, OutlineFontsAndLineBreaks) {
    // Index 0 and indexes out of range on either side have no outline font, so a caller has to be
    // ready for null.
    EXPECT_EQ(outlineFontForLanguage(0), nullptr);
    EXPECT_EQ(outlineFontForLanguage(5), nullptr);
    EXPECT_EQ(outlineFontForLanguage(-1), nullptr);
    EXPECT_STREQ(outlineFontForLanguage(1), "DroidSansFallback.ttf");
    EXPECT_STREQ(outlineFontForLanguage(2), "MTLmr3m.ttf");
    EXPECT_STREQ(outlineFontForLanguage(3), "UnDotumBold.ttf");
    EXPECT_STREQ(outlineFontForLanguage(4), "Neris-Black.otf");
    // Chinese and Japanese are written without spaces between words, so a line has to be able to
    // break between characters. Korean and Russian have spaces to break at.
    EXPECT_TRUE(breaksWithoutSpaces(1));
    EXPECT_TRUE(breaksWithoutSpaces(2));
    EXPECT_FALSE(breaksWithoutSpaces(3));
    EXPECT_FALSE(breaksWithoutSpaces(4));
}

} // namespace

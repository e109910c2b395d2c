/*
 * Chooses asset folders, an asset set and a scale from the pixel size of a view, and maps language
 * codes to an index that decides the outline font and the line-breaking rule. The asset choice
 * tests height over width against ranges in a fixed order, so the first match settles the size
 * class and the width alone decides for shapes outside them. The functions change no shared state,
 * so their results depend only on their arguments and the constants.
 */
#include "app/ScreenAdaptation.h"

namespace {

// Float literals throughout: the aspect ratio is a float, and 1920 ÷ 1200 must land on 1.6.
constexpr float tallPhoneAspect = 2.16f;

bool inRange(float value, float low, float high) {
    return value >= low && value <= high;
}

} // namespace

bool isXAspectRatio(float aspectRatio) {
    return aspectRatio >= tallPhoneAspect;
}

bool isiPadAspectRatio(float aspectRatio) {
    // The wider tablet range reaches down to the 4:3 one: shapes between them (820 x 1180 is
    // 1.439) took the phone layout, whose HUD overlaps itself at those proportions.
    return inRange(aspectRatio, 1.3f, 1.4f) || inRange(aspectRatio, 1.4f, 1.6f);
}

AssetChoice chooseAssets(float width, float height) {
    AssetChoice choice;
    choice.searchFolders = commonSearchFolders;
    // A width of zero or less gives aspect 0 instead of a division; it matches no range and ends
    // in the "sd" branch.
    float aspect = width > 0.0f ? height / width : 0.0f;
    float base = 0.5f;
    float factor = 1.0f;
    int set = 1;

    // Tall phones add their own folder, then take the general branch below.
    if (aspect >= tallPhoneAspect) choice.searchFolders.push_back("iphonex");

    if (inRange(aspect, 1.7f, 1.8f)) {
        if (width >= 1100.0f) {
            choice.searchFolders.push_back("sixplus");
            choice.isSixPlusAssets = true;
            base = 0.75f;
            // For 1242 x 2208 the factor is 0.5625, and the final scale 0.75 * 0.5625, about 0.42.
            factor = width / 2208.0f;
            set = 3;
        } else {
            choice.searchFolders.push_back("hd");
            base = 0.5f;
            factor = width / 960.0f * 0.75f;
            set = 1;
        }
    } else if (inRange(aspect, 1.3f, 1.4f)) {
        if (height >= 1600.0f) {
            choice.searchFolders.push_back("ipadhd");
            base = 1.0f;
            // For 1536 x 2048 the factor and the final scale are both 0.75.
            factor = width / 2048.0f;
            set = 0;
        } else {
            choice.searchFolders.push_back("ipad");
            choice.searchFolders.push_back("hd");
            base = 0.5f;
            factor = width / 1024.0f;
            set = 1;
        }
        choice.isIPadAssets = true;
    } else if (width > 650.0f) {
        // Tall phones land here, and so do the wider tablets: 820 x 1180 counts as a tablet in
        // isiPadAspectRatio but keeps isIPadAssets false. A width of 1080 gives factor 0.84375 and
        // scale about 0.42.
        choice.searchFolders.push_back("hd");
        choice.searchFolders.push_back("retina35");
        base = 0.5f;
        factor = width / 960.0f * 0.75f;
        set = 1;
    } else {
        choice.searchFolders.push_back("sd");
        choice.searchFolders.push_back("non169sd");
        base = 0.25f;
        // A width of 480 gives factor 0.75 and a final scale of 0.1875.
        factor = width / 480.0f * 0.75f;
        set = 2;
    }
    choice.assetSet = set;
    choice.assetScale = base * factor;
    return choice;
}

int languageIndexForCode(const std::string& code) {
    if (code == "zh-CN" || code == "zh" || code == "zh-TW" || code == "zh-rCN" || code == "zh-rTW")
        return languageChinese;
    if (code == "ja") return languageJapanese;
    if (code == "ko") return languageKorean;
    if (code == "ru") return languageRussian;
    return languageOther;
}

bool isForeignLanguageCode(const std::string& code) {
    return code != "en";
}

const char* outlineFontForLanguage(int languageIndex) {
    switch (languageIndex) {
    case languageChinese:
        return "DroidSansFallback.ttf";
    case languageJapanese:
        return "MTLmr3m.ttf";
    case languageKorean:
        return "UnDotumBold.ttf";
    case languageRussian:
        return "Neris-Black.otf";
    default:
        return nullptr;
    }
}

bool breaksWithoutSpaces(int languageIndex) {
    return languageIndex == languageChinese || languageIndex == languageJapanese;
}

#pragma once
// How the game fits itself to a screen and a language: the asset folders and scale chosen from
// the frame size, the aspect classes the scenes lay out by, and the language index that picks
// the label fonts. Pure functions, so every screen shape can be checked without a window.

#include <string>
#include <vector>

/// Search folders every screen uses, before the ones chosen for its size.
inline const std::vector<std::string> commonSearchFolders = {"common", "json", "sfx", "fonts", "particles"};

struct AssetChoice {
    /// All search folders in lookup order: the common ones, then the chosen ones.
    std::vector<std::string> searchFolders;
    /// 0 large tablet, 1 "hd" class, 2 "sd" class, 3 large phone.
    int assetSet = 1;
    float assetScale = 1.0f;
    bool isIPadAssets = false;
    bool isSixPlusAssets = false;
};

/// The folders, set and scale for a view of width × height pixels.
AssetChoice chooseAssets(float width, float height);

/// Tall phones (frame height ÷ width of 2.16 or more).
bool isXAspectRatio(float aspectRatio);
/// Tablet-like shapes: 1.3..1.4 (4:3) and 1.4..1.6 (the wider tablets, down to where 4:3 ends).
bool isiPadAspectRatio(float aspectRatio);

/// Language indices: which outline font a label needs, 0 for the bitmap fonts.
enum LanguageIndex {
    languageOther = 0,
    languageChinese = 1,
    languageJapanese = 2,
    languageKorean = 3,
    languageRussian = 4
};

/// The index for a host language code, by exact comparison ("zh-HK" is not Chinese here).
int languageIndexForCode(const std::string& code);
/// False only for exactly "en".
bool isForeignLanguageCode(const std::string& code);

/// The outline font of a language index, or null for the bitmap-font languages.
const char* outlineFontForLanguage(int languageIndex);
/// Whether lines may break between characters without spaces (Chinese and Japanese).
bool breaksWithoutSpaces(int languageIndex);

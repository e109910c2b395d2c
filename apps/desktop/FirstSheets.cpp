#include "FirstSheets.h"

#include "app/ScreenAdaptation.h"
#include "engine/backends/gl/Frame.h"
#include "engine/core/FileUtils.h"
#include "engine/graphics/TextureCache.h"

namespace desktop {

std::vector<std::string> firstSheets(const std::string& language) {
    // The sprite sheet by the texture its plist names, the skeletons' atlas, and for the
    // languages drawn in bitmap fonts, their two pages.
    std::vector<std::string> sheets = {"sprites.png", "spine.pvr.ccz"};
    if (languageIndexForCode(language) == languageOther)
        sheets.insert(sheets.end(), {"11FontShadow.png", "11FontNoShadow.png"});
    return sheets;
}

int prefetchFirstSheets(engine::Size windowSize, const std::string& language) {
    // The game lays out in the portrait frame the window gives it.
    const engine::Size frame = engine::portraitFrame(windowSize);
    if (frame.width <= 0.0f || frame.height <= 0.0f) return 0;
    engine::FileUtils& files = engine::FileUtils::get();
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    files.setSearchPaths(chooseAssets(frame.width, frame.height).searchFolders);
    int started = 0;
    for (const std::string& sheet : firstSheets(language))
        started += engine::TextureCache::get().prefetch(sheet) ? 1 : 0;
    files.setSearchPaths(searchPaths);
    return started;
}

} // namespace desktop

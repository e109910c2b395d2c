#pragma once
// The sheets the game's launch loads first, read ahead while the window is being made: the
// launch only knows its folders once it has its view, but a window's size, and so the folders
// the game will choose for it, are known before the window exists.

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace desktop {

/// What GameApp::applicationDidFinishLaunching loads, by the names it asks for, in a language.
std::vector<std::string> firstSheets(const std::string& language);

/// Hands TextureCache::prefetch the first sheets as found through the folders the game chooses
/// for a window of this size (FileUtils' search paths are left as they were). Returns how many
/// were started: none without a decode runner or for a window of no size.
int prefetchFirstSheets(engine::Size windowSize, const std::string& language);

} // namespace desktop

#pragma once
// Where the window was when the player last closed it, kept in the data folder so the next run
// opens it there at that size. The file is the player's own but may be damaged or hand-edited:
// anything out of the ordinary is ignored and the default window used.

#include <optional>
#include <string>

namespace desktop {

struct WindowPlace {
    int x = 0, y = 0;          // the window's top-left corner on the desktop
    int width = 0, height = 0; // its inner size
    bool operator==(const WindowPlace&) const = default;
};

/// The smallest window the game lets itself be made: still a readable picture.
inline constexpr int kMinimumWindowSide = 240;
/// The file in the data folder.
inline constexpr const char* kWindowPlaceFile = "window.txt";

/// "x y width height"; nothing for damaged text, a size below kMinimumWindowSide or beyond
/// what any screen has, or a position far off every desktop.
std::optional<WindowPlace> parseWindowPlace(const std::string& text);
std::string formatWindowPlace(const WindowPlace& place);

/// Reads folder/window.txt; nothing when absent or unusable (logged).
std::optional<WindowPlace> loadWindowPlace(const std::string& folder);
/// Writes it (logged when it cannot); nothing is written without a folder.
bool saveWindowPlace(const std::string& folder, const WindowPlace& place);

} // namespace desktop

#pragma once
// The nine single modes (0..8) a goal type is made of, with each mode's panel icon, HUD icon and
// instruction text: shared by the HUD, the panel over the board and the tutorial.

#include <string>
#include <utility>

namespace goalmodes {

/// A single mode: 0..8.
bool isMode(int mode);
/// The single modes a goal type combines, first and second; -1 for none.
std::pair<int, int> modesForGoalType(int goalType);
/// The panel's icon frame of a mode; empty outside 0..8.
std::string modeIconTexture(int mode);
/// The HUD's icon frame of a mode; empty outside 0..8.
std::string hudIconTexture(int mode);
/// The localisation key of a mode's instruction text; empty outside 0..8.
const char* instructionKey(int mode);
/// The child tag of the icon on a mode square.
inline constexpr int kIconTag = 2;

} // namespace goalmodes

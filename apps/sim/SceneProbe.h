#pragma once
// What the simulator reads of the running scene: its name, the title scene's visible page,
// the play scene's state and the visible tappable controls. Kept apart from the driver so the
// driver does not depend on every scene's members.

#include <string>

class PlayScene;

namespace rules {
struct BoardState;
} // namespace rules

namespace sim {

class Json;

/// "splash", "title", "game" or "" (the scene by its tag).
std::string runningSceneName();
/// The title scene's visible page, or "" when the title scene is not running.
std::string visiblePage();
/// The control the keyboard focus is on (its member name), or "" when none is focused.
std::string focusedControl();
/// Writes the "game" object (the play scene's state); nothing when no play scene runs.
void writeGameState(Json& json);
/// Writes the "buttons" object: member name -> [x, y, width, height] in screen points.
void writeButtons(Json& json);
/// Writes the "texts" array: every label a player can see, in drawing order, as
/// {"text": its string, "box": [x, y, width, height]} in screen points (origin bottom left).
/// A label is seen when it and every parent are visible, its drawn opacity is above zero and
/// its box has area; an empty label shows nothing. A label drawn on a shape adds "shape": the
/// box of that shape (its nearest ancestor that draws a sprite frame or is a tile, else the last
/// sprite drawn before it under its centre), and "tiles": [{"box", "above"}] for the board's
/// tiles it crosses other than its own, "above" when the label is drawn over the tile.
void writeTexts(Json& json);
/// The board centre of the running play scene, in screen points (the window centre otherwise).
bool boardCentre(float& x, float& y);
/// Whether the running play scene would act on a swipe now (no move under way, game not over).
bool playSceneTakesSwipes();
/// The arrow keys are the board's (not the panels' focus): a live board, paused or not at a move.
bool playSceneTakesArrowKeys();
/// Swipe threshold of the play scene in points.
float swipeDistance();
/// The play scene's board as the rules see it, for the shared chooser.
rules::BoardState boardStateOf(PlayScene& scene);

} // namespace sim

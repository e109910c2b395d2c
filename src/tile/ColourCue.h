#pragma once
// The colour-blind cue: each row colour has a shape of its own, drawn on its tiles and beside its
// row label, and the centre tile shows its sign as a shape; so no row is told apart by colour
// alone. The shapes' art is drawn by the asset generator under the same names.

#include <string>

namespace engine {
class Label;
class Sprite;
} // namespace engine

namespace colourcue {

/// "Circle", "Triangle", "Square" or "Diamond" for a row's skin prefix; empty for any other.
std::string rowShape(const std::string& skinPrefix);
/// "Plus" or "Minus" for a centre tile's number; empty for none (0).
std::string signShape(int number);

/// Puts the row's shape beside its label (as the label's child, so it hides and scales with it).
/// `side` is where it goes: 0 above the label, 1 to its right, 2 below, 3 to its left. A prefix
/// without a shape adds nothing. Returns the mark, or null.
engine::Sprite* markRowLabel(engine::Label* label, const std::string& skinPrefix, int side);

/// The shape a label's mark shows ("Circle"), or empty when it has none.
std::string rowLabelShape(const engine::Label* label);

} // namespace colourcue

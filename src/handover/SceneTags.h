#pragma once
// Scene tags, so code that must know which scene runs can ask the director. The date answer
// recognises the menu scene by tag 1; the play scene carries 2.

namespace SceneTags {
inline constexpr int title = 1;
inline constexpr int game = 2;
inline constexpr int splash = 3;
} // namespace SceneTags

#!/bin/bash
# The layering check itself: a small tree with one crossing of each kind (and the includes the
# rules and the engine's folders may use) must fail with exactly those crossings named.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/rules" "$tree/src/board" "$tree/src/menus" "$tree/src/app" "$tree/engine/core"
cat >"$tree/src/rules/Fine.h" <<'X'
#include <vector>
#include "engine/core/Random.h"
#include "rules/Tile.h"
X
printf '#include "board/GameScene.h"\n#include <SDL2/SDL.h>\n' >"$tree/src/rules/Bad.h"
mkdir -p "$tree/src/solver"
printf '#include <vector>\n#include "rules/Tile.h"\n#include "solver/Search.h"\n#include "model/GoalTypes.h"\n' >"$tree/src/solver/Search.cpp"
printf '#include "engine/core/Node.h"\n#include "engine/backends/headless/HeadlessBackend.h"\n#include "menus/Menu.h"\n#include "app/App.h"\n' >"$tree/src/board/Scene.cpp"
# A circle through a third folder (board -> menus -> app -> board); a folder outside it may
# include one inside.
mkdir -p "$tree/src/tile"
printf '#include "app/App.h"\n' >"$tree/src/menus/Menu.cpp"
printf '#include "board/Scene.h"\n' >"$tree/src/app/App.cpp"
printf '#include "board/Scene.h"\n' >"$tree/src/tile/Tile.cpp"
printf '#include "board/GameScene.h"\n' >"$tree/engine/core/Node.cpp"
# Backends: the shared gl folder and a backend's own are fine; another backend is not, nor a
# backend from gl.
mkdir -p "$tree/engine/backends/gl" "$tree/engine/backends/web" "$tree/engine/backends/sdl"
printf '#include "engine/backends/gl/GlRenderer.h"\n#include "engine/backends/web/Png.h"\n#include "engine/backends/sdl/SdlBackend.h"\n' >"$tree/engine/backends/web/WebBackend.cpp"
printf '#include "engine/backends/gl/Frame.h"\n#include "engine/backends/sdl/GlWindow.h"\n' >"$tree/engine/backends/sdl/SdlBackend.cpp"
printf '#include "engine/backends/gl/Frame.h"\n#include "engine/backends/sdl/GlWindow.h"\n' >"$tree/engine/backends/gl/GlRenderer.cpp"
# The engine's floors: a service may include its own folder and those below it, not one above
# (core up to graphics, graphics up to skeleton, a service down into a backend), and a folder
# the order does not name is reported until someone places it.
mkdir -p "$tree/engine/graphics" "$tree/engine/services" "$tree/engine/physics"
printf '#include "engine/core/Types.h"\n#include "engine/graphics/Sprite.h"\n' >"$tree/engine/core/Director.cpp"
printf '#include "engine/core/Node.h"\n#include "engine/graphics/Texture.h"\n#include "engine/skeleton/SkeletonData.h"\n' >"$tree/engine/graphics/Sprite.cpp"
printf '#include "engine/storage/SettingsStore.h"\n#include "engine/backends/headless/HeadlessBackend.h"\n' >"$tree/engine/services/Local.cpp"
printf '#include "engine/core/Node.h"\n' >"$tree/engine/physics/World.cpp"

out=$(bash "$here/check-layering.sh" "$tree")
rc=$?
expected="src/board/Scene.cpp:2:
src/board/Scene.cpp:3:
src/board/Scene.cpp:4:
src/menus/Menu.cpp:1:
src/app/App.cpp:1:
src/rules/Bad.h:1:
src/rules/Bad.h:2:
src/solver/Search.cpp:4:
engine/core/Node.cpp:1:
engine/backends/web/WebBackend.cpp:3:
engine/backends/gl/GlRenderer.cpp:2:
engine/core/Director.cpp:2:
engine/graphics/Sprite.cpp:3:
engine/services/Local.cpp:2:
engine/physics/World.cpp:1:"
got=$(printf '%s\n' "$out" | grep -oE '^[^:]+:[0-9]+:' | sort)
if [ $rc -ne 1 ] || [ "$got" != "$(printf '%s\n' "$expected" | sort)" ]; then
    echo "expected status 1 and the crossings:"; printf '%s\n' "$expected"
    echo "got status $rc and:"; printf '%s\n' "$out"
    exit 1
fi
echo "the layering check names each crossing"

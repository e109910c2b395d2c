#!/bin/bash
# Fails when an include crosses a layer the build keeps apart:
#   - the game (src/) includes from apps/, hosts/ or engine/backends/;
#   - the rules (src/rules/) include anything but the standard library, their own headers and
#     the engine's random source;
#   - the strong player (src/solver/) includes anything but the standard library, its own and
#     the rules' headers and the engine's random source;
#   - the engine (engine/) includes from the game;
#   - the game's folders include each other in a circle (src/board includes src/menus and
#     src/menus src/board, directly or through others);
#   - an engine backend includes another backend: the code they share lives in
#     engine/backends/gl, which every backend may include and which includes none of them;
#   - an engine folder includes one above it in the engine's order (written below: core at the
#     bottom, the backends on top), or a folder the order does not name yet.
# Usage: check-layering.sh SOURCE_ROOT. Prints every offending line as file:line: include.
set -u
root=${1:?source root}
cd "$root" || exit 2

# Reads grep's lines on stdin and prints each with what is wrong ($1).
report() { sed "s|\$|   <- $1|"; }
found=$(mktemp)
trap 'rm -f "$found"' EXIT

sources() { find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inl' \) 2>/dev/null; }

# 1. The game sees the engine's public headers, never a backend, an app or a host.
sources src | xargs -r grep -HnE '^\s*#\s*include\s*[<"](\.\./)*(apps|hosts|engine/backends)/' |
    report "the game includes an app, a host or an engine backend" >>"$found"

# 2. The rules: their own headers, the random source and the standard library only.
sources src/rules | xargs -r grep -HnE '^\s*#\s*include\s*"' |
    grep -vE '#\s*include\s*"(rules/[A-Za-z0-9_]+\.h|engine/core/Random\.h)"' |
    report "the rules include something outside the standard library and the random source" >>"$found"
# A standard header has no folder and no extension (<vector>, <cstdint>).
sources src/rules | xargs -r grep -HnE '^\s*#\s*include\s*<' |
    grep -vE '#\s*include\s*<[a-z_]+>' |
    report "the rules include a header that is not the standard library's" >>"$found"

# 2b. The strong player searches over the rules and sees nothing else.
sources src/solver | xargs -r grep -HnE '^\s*#\s*include\s*"' |
    grep -vE '#\s*include\s*"((rules|solver)/[A-Za-z0-9_]+\.h|engine/core/Random\.h)"' |
    report "the strong player includes something outside the rules, the standard library and the random source" >>"$found"
sources src/solver | xargs -r grep -HnE '^\s*#\s*include\s*<' |
    grep -vE '#\s*include\s*<[a-z_]+>' |
    report "the strong player includes a header that is not the standard library's" >>"$found"

# 3. The engine knows nothing of the game.
game_folders=$(find src -mindepth 1 -maxdepth 1 -type d -printf '%f|' | sed 's/|$//')
if [ -n "$game_folders" ]; then
    sources engine | xargs -r grep -HnE "^\s*#\s*include\s*[<\"](\.\./)*(src/|($game_folders)/)" |
        report "the engine includes from the game" >>"$found"
fi

# 4. The game's folders form no circle: each include of another folder is an edge, and tsort
#    names the folders of a loop; every include between two of them is reported.
edges=$(mktemp)
trap 'rm -f "$found" "$edges"' EXIT
sources src | xargs -r grep -HnE '^\s*#\s*include\s*"[A-Za-z0-9_]+/' |
    sed -nE 's|^src/([^/]+)/[^:]*:[0-9]+:\s*#\s*include\s*"([^/]+)/.*|\1 \2|p' |
    awk '$1 != $2 && $2 != "engine"' | sort -u >"$edges"
loop=$(tsort "$edges" 2>&1 >/dev/null | sed -nE 's/^tsort: ([^ :]+)$/\1/p' | sort -u | tr '\n' '|' | sed 's/|$//')
if [ -n "$loop" ]; then
    sources src | xargs -r grep -HnE "^\s*#\s*include\s*\"($loop)/" |
        grep -E "^src/($loop)/" |
        awk -F: '{ split($1, p, "/"); match($0, /include[ \t]*"[^\/]+\//); to = substr($0, RSTART, RLENGTH);
                   sub(/include[ \t]*"/, "", to); sub(/\/$/, "", to); if (p[2] != to) print }' |
        report "the game's folders include each other in a circle (${loop//|/, })" >>"$found"
fi

# 5. Backends side by side: each includes its own folder and the shared gl folder only.
for dir in engine/backends/*/; do
    [ -d "$dir" ] || continue
    name=$(basename "$dir")
    allowed="$name|gl"
    [ "$name" = gl ] && allowed=gl
    sources "$dir" | xargs -r grep -HnE '^\s*#\s*include\s*[<"](\.\./)*engine/backends/' |
        grep -vE "#\s*include\s*[<\"](\.\./)*engine/backends/($allowed)/" |
        report "a backend includes another backend (shared code goes in engine/backends/gl)" >>"$found"
done

# 6. The engine's floors. Each service folder names the engine folders it may include besides
#    its own; the backends sit on top and may include any service. This is the order the
#    includes keep today, and the link order in engine/CMakeLists.txt.
declare -A below=(
    [core]=""
    [graphics]="core"
    [skeleton]="core graphics"
    [audio]="core"
    [storage]="core"
    [services]="core storage"
    [host]="core"
)
for dir in engine/*/; do
    [ -d "$dir" ] || continue
    name=$(basename "$dir")
    [ "$name" = backends ] && continue
    if [ -z "${below[$name]+set}" ]; then
        sources "$dir" | xargs -r grep -HnE '^\s*#\s*include\s*[<"](\.\./)*engine/' |
            report "engine/$name is not in the engine's order (add it to check-layering.sh)" >>"$found"
        continue
    fi
    allowed=$(printf '%s' "$name ${below[$name]}" | tr -s ' ' '|')
    allowed=${allowed%|}
    sources "$dir" | xargs -r grep -HnE '^\s*#\s*include\s*[<"](\.\./)*engine/' |
        grep -vE "#\s*include\s*[<\"](\.\./)*engine/($allowed)/" |
        report "engine/$name includes a folder above it (the order: core, then graphics, audio, storage, host; skeleton on graphics, services on storage; backends on top)" >>"$found"
done

if [ -s "$found" ]; then
    cat "$found"
    exit 1
fi
echo "layering: every include stays in its layer"

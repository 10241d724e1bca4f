#!/usr/bin/env bash
# Screenshots of the real game, one of the title menu and one of every shipped map, into
# BUILD/screenshots. Run under an X server (the `screenshots` build target starts one).
# Each map is reached the way a player reaches it, through a transition: a one-room launcher
# map stands in for "house/main" in a copy of the data tree, and its only transition fires
# on contact and takes the player to the map and spawn tile to be shown.
set -euo pipefail
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR}" && pwd)
out=$build/screenshots
mkdir -p "$out"

# picture name, map name, spawn tile x, spawn tile y: where the player comes in
shots=(
  "house_main house/main - -"
  "house_bedroom house/bedroom 0 0"
  "outside_garden outside/garden 1 0"
  "forest_woods forest/woods 13 1"
  "forest_woods_top forest/woods 22 4"
  "forest_woods_end forest/woods 35 0"
  "dream_hollow dream/hollow 3 0"
  "dream_hollow_end dream/hollow 15 0"
)

work=$(mktemp -d)
game=
cleanup() {
  if [ -n "$game" ] && kill -0 "$game" 2>/dev/null; then kill "$game"; wait "$game" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "screenshots: failed at line $LINENO" >&2' ERR

window_of() {
  local i w
  for ((i = 0; i < 100; i++)); do
    w=$(xdotool search --name '^Veskarin$' 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# shoot NAME SECONDS: starts the game in $work, takes New, waits, shoots, stops it.
shoot() {
  (cd "$work" && exec "$build/veskarin" >/dev/null 2>&1) &
  game=$!
  local w
  w=$(window_of) || { echo "no window for $1" >&2; return 1; }
  sleep 1
  if [ "$1" = menu ]; then
    import -window "$w" "$out/menu.png"
  else
    xdotool keydown Return; sleep 0.15; xdotool keyup Return
    sleep "$2"
    import -window "$w" "$out/$1.png"
  fi
  kill -0 "$game" 2>/dev/null || { echo "the game ended before its picture $1" >&2; return 1; }
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=
}

rm -rf "$work/data"; cp -r "$build/data" "$work/data"
shoot menu 0
for entry in "${shots[@]}"; do
  read -r name map sx sy <<<"$entry"
  rm -rf "$work/data"; cp -r "$build/data" "$work/data"
  if [ "$map" != house/main ]; then
    printf 'tileset:forest\nnot_dream\ncollider:0:-48:-48:0\ntransition:-48:0:%s:%s:%s\n' \
      "$map" "$sx" "$sy" >"$work/data/maps/house/main.txt"
  fi
  shoot "$name" 2
done
echo "screenshots in $out"

#!/usr/bin/env bash
# A map without a file in the real binary: New on a tree without "house/main" writes the
# default map file in its place and plays it, black and empty, with the player.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/maps.sh"
prepare_tree
put_test_art
rm -f "$WORK/data/maps/house/main.txt"
mkdir -p "$WORK/data/maps/house"
start_game
wait_window

wait_shot 5 "$WORK/menu.png" menu_shows || fail "no menu"
hold_key Return

# No tiles: the view centres on x 24, so the player at x -48 covers columns 496 to 591; with
# no ground it falls, and the camera falls with it.
in_default() { pixel_is "$1" 20 20 0,0,0 && [ "$(colour_span "$1" 450 "$PLAYER_RED")" = "496 591" ]; }
wait_shot 5 "$WORK/default.png" in_default || fail "the default map is not shown with the player"

expected=$'tileset:forest\nbackcolour:0.000000:0.000000:0.000000\n'
[ "$(cat "$WORK/data/maps/house/main.txt"; echo x)" = "${expected}x" ] ||
  fail "default map file: $(od -c "$WORK/data/maps/house/main.txt" | head)"

close_window
wait_exit 3
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
echo "missing map test passed"

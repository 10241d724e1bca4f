#!/usr/bin/env bash
# A map without a file in the real binary: New on a tree without "house/main" writes the
# default map file in its place and plays it, black and empty, with the player.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/maps.sh"
prepare_tree
put_test_art
remove_main_map
start_game
wait_window

wait_shot 5 "$WORK/menu.png" menu_shows || fail "no menu"
hold_key Return

wait_shot 5 "$WORK/default.png" in_default || fail "the default map is not shown with the player"

[ "$(cat "$WORK/data/maps/house/main.txt"; echo x)" = "${DEFAULT_MAP_TEXT}x" ] ||
  fail "default map file: $(od -c "$WORK/data/maps/house/main.txt" | head)"

close_window
wait_exit 3
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
echo "missing map test passed"

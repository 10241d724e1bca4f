#!/usr/bin/env bash
# Waking from a dream in the real binary: holding Escape in a dream map shows the "Waking up
# in" countdown and then wakes the player in "house/bedroom" at (5, 0); holding Escape there,
# where the map is not a dream, shows no countdown.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/maps.sh"
prepare_tree
put_test_art
put_map house/main 'backcolour:0.200000:0.400000:0.600000\n'
# One tile wide: the view centres on it (camera x 24), so the player at x 5 covers window
# columns 602 to 697.
put_file data/maps/house/bedroom.txt \
  'tileset:e2e\nnot_dream\nbackcolour:0.200000:0.600000:0.200000\ntile:0:-48:0:0:1\ncollider:0:0:-48:0\n'
start_game
wait_window

wait_shot 5 "$WORK/menu.png" menu_shows || fail "no menu"
hold_key Return
in_main() {
  pixel_is "$1" 20 20 51,102,153 && [ "$(colour_span "$1" 450 "$PLAYER_RED")" = "592 687" ]
}
wait_shot 5 "$WORK/main.png" in_main || fail "no house/main"

# The countdown is white text at (4, 4): red above the sky's 51 there means it is drawn.
countdown_shows() { [ "$(region_max "$1" 8 8 400 48 R)" -gt 200 ]; }
countdown_shows "$WORK/main.png" && fail "a countdown before Escape"

xdotool keydown Escape
wait_shot 3 "$WORK/countdown.png" countdown_shows
counting=$?
in_bedroom() {
  pixel_is "$1" 20 20 51,153,51 && [ "$(colour_span "$1" 450 "$PLAYER_RED")" = "602 697" ]
}
wait_shot 12 "$WORK/bedroom.png" in_bedroom
woke=$?
xdotool keyup Escape
[ $counting = 0 ] || fail "holding Escape in a dream showed no countdown"
[ $woke = 0 ] || fail "holding Escape did not wake the player in house/bedroom at (5, 0)"

# The bedroom is not a dream: Escape only freezes it.
sleep 0.3
xdotool keydown Escape
sleep 1.5
shot "$WORK/awake.png"
xdotool keyup Escape
countdown_shows "$WORK/awake.png" && fail "a countdown in house/bedroom"
pixel_is "$WORK/awake.png" 20 20 51,153,51 || fail "house/bedroom left while Escape was held"

close_window
wait_exit 3
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
echo "dream test passed"

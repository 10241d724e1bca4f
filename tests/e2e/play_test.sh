#!/usr/bin/env bash
# A game of the real binary: Enter on New fades into "house/main", drawn in its sky colour
# with the player; holding Right moves the world past the player, who stays centred; walking
# into a transition fades into its target map with the player on its spawn tile.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/maps.sh"
prepare_tree
put_test_art
# The player starts at x -48; the transition's area begins at x 144, 168 units to the right.
put_map house/main 'backcolour:0.200000:0.400000:0.600000\ntile:192:144:48:0:1\ntransition:144:0:e2e/other:1:0\n'
put_map e2e/other 'not_dream\nbackcolour:0.600000:0.200000:0.200000\n'
start_game
wait_window

wait_shot 5 "$WORK/menu.png" menu_shows || fail "no menu"
hold_key Return

# A map is shown when its sky fills the top-left corner and the player stands centred.
showing() {  # image, sky colour
  pixel_is "$1" 20 20 "$2" && [ "$(colour_span "$1" 450 "$PLAYER_RED")" = "592 687" ]
}
in_main() { showing "$1" 51,102,153; }
wait_shot 5 "$WORK/main.png" in_main || fail "New did not show house/main with the player"
# The floor under the feet, the marker tile at x 192 (window 1072) above the head.
[ "$(colour_span "$WORK/main.png" 560 0,255,0)" = "0 1279" ] || fail "no floor under the player"
[ "$(colour_span "$WORK/main.png" 200 0,0,255)" = "1072 1167" ] ||
  fail "marker at $(colour_span "$WORK/main.png" 200 0,0,255)"

xdotool keydown Right
# The camera follows: the player stays centred while the marker moves left. However slowly a
# busy machine draws, a picture soon shows it.
walked_on() {
  local marker
  read -r marker _ <<<"$(colour_span "$1" 200 0,0,255)"
  [ -n "$marker" ] && [ "$marker" -lt 1040 ]
}
wait_shot 5 "$WORK/walking.png" walked_on || fail "the world did not move: marker at $(colour_span "$WORK/walking.png" 200 0,0,255)"
[ "$(colour_span "$WORK/walking.png" 450 "$PLAYER_RED")" = "592 687" ] || fail "the player left the centre"

in_other() { showing "$1" 153,51,51; }
wait_shot 10 "$WORK/other.png" in_other
walked=$?
xdotool keyup Right
[ $walked = 0 ] || fail "walking into the transition did not show e2e/other"

close_window
wait_exit 3
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
[ -s "$WORK/out.txt" ] && fail "the game printed: $(cat "$WORK/out.txt")"
echo "play test passed"

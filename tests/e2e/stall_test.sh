#!/usr/bin/env bash
# A stall of the whole machine mid-jump, as swapping or a suspended laptop gives: the real game
# is stopped for a second while the player is in the air, then goes on. The frame after the stall
# lasts that second; the player must come down on the floor of the room and stand there, not fall
# through it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/maps.sh"
prepare_tree
put_test_art
put_map house/main 'backcolour:0.200000:0.400000:0.600000\n'
start_game
wait_window

wait_shot 5 "$WORK/menu.png" menu_shows || fail "no menu"
hold_key Return

# The camera follows the player, who stays centred; standing, its feet are on window row 551 and
# the green floor starts right under them, across the whole window. In the air the floor is
# lower, and the sky shows under the feet.
centred() { [ "$(colour_span "$1" 450 "$PLAYER_RED")" = "592 687" ]; }
standing() { centred "$1" && [ "$(colour_span "$1" 553 0,255,0)" = "0 1279" ]; }
in_the_air() { centred "$1" && pixel_is "$1" 640 553 51,102,153; }
wait_shot 5 "$WORK/main.png" standing || fail "New did not show the player standing in house/main"

# A jump lasts about 0.93 s. The game is stopped a moment after Space went down and up, and the
# picture it showed last tells whether the player was in the air then; if the jump was missed,
# the game goes on and the player jumps again.
stalled=1
for attempt in 1 2 3; do
  hold_key space
  kill -STOP "$GAME_PID"
  shot "$WORK/stopped.png"
  if in_the_air "$WORK/stopped.png"; then
    sleep 1
    kill -CONT "$GAME_PID"
    stalled=0
    break
  fi
  kill -CONT "$GAME_PID"
  sleep 1.5
done
[ $stalled = 0 ] || fail "the game was never stopped with the player in the air"

wait_shot 5 "$WORK/landed.png" standing || fail "after the stall the player did not stand on the floor"
# And stays there.
sleep 0.5
shot "$WORK/later.png"
standing "$WORK/later.png" || fail "the player did not stay on the floor"

close_window
wait_exit 3
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
[ -s "$WORK/out.txt" ] && fail "the game printed: $(cat "$WORK/out.txt")"
echo "stall test passed"

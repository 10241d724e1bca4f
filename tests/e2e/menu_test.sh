#!/usr/bin/env bash
# The title menu of the real binary: it shows after the first fade with the title, both items
# and the cursor beside "New"; Down moves the cursor to "Close"; X on "Close" ends the game.
source "$(dirname "$0")/lib.sh"
prepare_tree
start_game
wait_window

# Window pixels are two per view unit. The title's line starts at y 64, the items end at the
# centre line x 320 from y 160 and 192, and the cursor stands at x 344, 171 + 32 per item.
cursor_at() {  # image, item
  local y=$((342 + 64 * $2)) other=$((342 + 64 * (1 - $2)))
  [ "$(region_max "$1" 688 "$y" 64 24)" -gt 100 ] && [ "$(region_max "$1" 688 "$other" 64 24)" = 0 ]
}
menu_settled() { menu_shows "$1" && cursor_at "$1" 0; }

wait_shot 5 "$WORK/menu.png" menu_settled || fail "no menu with the cursor beside New"
[ "$(region_max "$WORK/menu.png" 440 320 200 40)" -gt 100 ] || fail "no New item"
[ "$(region_max "$WORK/menu.png" 400 384 240 40)" -gt 100 ] || fail "no Close item"
# Nothing right of the items' end but the cursor: they are right-aligned to the centre line.
[ "$(region_max "$WORK/menu.png" 644 320 40 104)" = 0 ] || fail "an item reaches past the centre"

hold_key Down
cursor_on_close() { cursor_at "$1" 1; }
wait_shot 3 "$WORK/close.png" cursor_on_close || fail "Down did not move the cursor to Close"

hold_key x
wait_exit 3
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC after Close"
[ -s "$WORK/out.txt" ] && fail "the game printed: $(cat "$WORK/out.txt")"
echo "menu test passed"

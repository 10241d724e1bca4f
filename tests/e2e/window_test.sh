#!/usr/bin/env bash
# The real binary: its window, its first picture, closing it, and starting without a display.
source "$(dirname "$0")/lib.sh"
prepare_tree
# Without its fonts and cursor the title menu draws nothing, so the picture stays black.
rm -f "$WORK/data/defines/fonts.txt" "$WORK/data/images/gui/cursor_mainmenu.png"

start_game
wait_window
sleep 0.1
shot "$WORK/first.png"

geometry=$(xwininfo -id "$WINDOW")
grep -q 'Width: 1280' <<<"$geometry" || fail "window width: $geometry"
grep -q 'Height: 720' <<<"$geometry" || fail "window height: $geometry"
hints=$(xprop -id "$WINDOW" WM_NORMAL_HINTS)
grep -q 'minimum size: 1280 by 720' <<<"$hints" || fail "no minimum size: $hints"
grep -q 'maximum size: 1280 by 720' <<<"$hints" || fail "resizable: $hints"
[ "$(brightest "$WORK/first.png")" = 0 ] || fail "the first picture is not black"

close_window
wait_exit 1
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC after closing"
[ -s "$WORK/out.txt" ] && fail "the game printed: $(cat "$WORK/out.txt")"

# No display: no GLFW, so it ends at once with 0 and says nothing.
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY "$BUILD_DIR/veskarin" >"$WORK/out.txt" 2>&1) &
GAME_PID=$!
wait_exit 2
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC without a display"
[ -s "$WORK/out.txt" ] && fail "the game printed without a display: $(cat "$WORK/out.txt")"
echo "window test passed"

#!/usr/bin/env bash
# The real binary under a file-size limit, as a full disk gives one process: New on a tree
# without "house/main" cannot write the default map there, and the game goes on, plays the
# default map from memory and leaves nothing in the map's folder, neither a part of the map nor
# a file of its own. The next run without the limit writes the whole default map.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/maps.sh"
prepare_tree
put_test_art
remove_main_map
folder="$WORK/data/maps/house"
names() { LC_ALL=C ls -A "$folder"; }
before=$(names)

# From the menu into the default map, then closed: the game must have lived through it all.
enter_default() {
  start_game
  wait_window
  wait_shot 5 "$WORK/menu.png" menu_shows || fail "$case: no menu"
  hold_key Return
  wait_shot 5 "$WORK/default.png" in_default || fail "$case: the default map is not shown with the player"
  close_window
  wait_exit 3
  [ "$GAME_RC" = 0 ] || fail "$case: exit code $GAME_RC"
}

# SIGXFSZ at its default action, whatever this script was started with: a process that does
# not ignore it is ended by its first write past the limit.
for limit in 0 20; do
  case="file-size limit of $limit bytes"
  GAME_PREFIX=(env --default-signal=XFSZ prlimit --fsize="$limit")
  enter_default
  [ "$(names)" = "$before" ] || fail "$case: in the map's folder: $(names)"
done

case="no limit"
GAME_PREFIX=()
enter_default
[ "$(cat "$folder/main.txt"; echo x)" = "${DEFAULT_MAP_TEXT}x" ] ||
  fail "$case: default map file: $(od -c "$folder/main.txt" | head)"
[ "$(names)" = "$(printf '%s\n' $before main.txt | LC_ALL=C sort)" ] ||
  fail "$case: in the map's folder: $(names)"
echo "file size limit test passed"

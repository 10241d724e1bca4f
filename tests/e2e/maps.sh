# Small maps of the end-to-end tests' own, written into the prepared tree so that what the
# screenshots show does not depend on the shipped rooms and art: a green floor, a blue marker
# tile, a red player and one flat sky colour per map.
#
# With the camera following, the player stands centred: its body covers window columns 592
# to 687 and rows 360 to 551 (feet 96 units below the view's centre, two pixels a unit).

PLAYER_RED=255,0,0

put_test_art() {
  put_file data/defines/characters/player.txt 'image:e2e_player.png\n'
  put_image characters/e2e_player.png 576 384 'rgb(255,0,0)'
  put_file data/defines/tilesets/e2e.txt 'image:e2e.png\n'
  mkdir -p "$WORK/data/images/tilesets"
  "$IM_CONVERT" -size 48x48 'xc:rgb(0,255,0)' 'xc:rgb(0,0,255)' +append -alpha off \
    "PNG24:$WORK/data/images/tilesets/e2e.png"
}

# floor_lines FROM TO: green tiles with solid cells under them, from x FROM to x TO.
floor_lines() {
  local x
  for ((x = $1; x <= $2; x += 48)); do
    printf 'tile:%d:-48:0:0:1\\ncollider:0:%d:-48:0\\n' "$x" "$x"
  done
}

# put_map NAME "extra lines\n" : a map of floor from -480 to 1440 in the test tileset.
put_map() {
  put_file "data/maps/$1.txt" "tileset:e2e\\n$2$(floor_lines -480 1440)"
}

# A tree whose "house/main" has no file: New then writes the default map in its place, which
# holds DEFAULT_MAP_TEXT and plays black and empty.
remove_main_map() {
  rm -f "$WORK/data/maps/house/main.txt"
  mkdir -p "$WORK/data/maps/house"
}
DEFAULT_MAP_TEXT=$'tileset:forest\nbackcolour:0.000000:0.000000:0.000000\n'

# Whether screenshot $1 shows the default map: no tiles, so the view centres on x 24 and the
# player at x -48 covers columns 496 to 591; with no ground it falls, and the camera with it.
in_default() { pixel_is "$1" 20 20 0,0,0 && [ "$(colour_span "$1" 450 "$PLAYER_RED")" = "496 591" ]; }

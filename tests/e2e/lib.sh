# Helpers for the end-to-end tests: start the real game in a prepared data tree under the X
# server the test command started, find its window, send real key events, look at it, close it.
# Each test sources this file with BUILD_DIR set and calls the functions below.
set -u

# Says why the test fails, and how the game ended if it has, then ends the test.
fail() {
  local ended=""
  if [ -n "${GAME_PID:-}" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
    wait "$GAME_PID"
    ended=" (the game ended with code $?)"
    GAME_PID=
  fi
  echo "FAIL: $*$ended" >&2
  exit 1
}

# A fresh copy of the built data tree in a temporary working directory: WORK.
prepare_tree() {
  WORK=$(mktemp -d)
  cp -r "$BUILD_DIR/data" "$WORK/data"
  trap 'stop_game; rm -rf "$WORK"' EXIT
}

# A command that runs the game in its place, such as a resource limit: empty for the game alone.
GAME_PREFIX=()

# Starts the game in WORK, through GAME_PREFIX, its output kept in WORK/out.txt; GAME_PID.
start_game() {
  (cd "$WORK" && exec "${GAME_PREFIX[@]}" "$BUILD_DIR/veskarin" >"$WORK/out.txt" 2>&1) &
  GAME_PID=$!
}

# Waits up to $1 seconds (default 10) for the window titled Veskarin: WINDOW.
wait_window() {
  local limit=${1:-10} i retried=0
  for ((i = 0; i < limit * 10; i++)); do
    WINDOW=$(xdotool search --name '^Veskarin$' 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && return 0
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      # Now and then, right after another client has gone, the X server gives a new client no
      # GL window, and the game then ends quietly with 0, as it should. One fresh start.
      wait "$GAME_PID"
      local rc=$?
      GAME_PID=
      [ $rc = 0 ] && [ $retried = 0 ] && [ ! -s "$WORK/out.txt" ] ||
        fail "the game ended before showing its window, with code $rc"
      retried=1
      sleep 0.5
      start_game
    fi
    sleep 0.1
  done
  fail "no window titled Veskarin within $limit s"
}

# Waits up to $1 seconds for the game to end; its exit code in GAME_RC.
wait_exit() {
  local limit=$1 i
  for ((i = 0; i < limit * 20; i++)); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID"
      GAME_RC=$?
      GAME_PID=
      return 0
    fi
    sleep 0.05
  done
  fail "the game did not end within $limit s"
}

stop_game() {
  if [ -n "${GAME_PID:-}" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
  fi
  GAME_PID=
}

close_window() { "$BUILD_DIR/tests/e2e/close_window" "$WINDOW"; }

# Holds a key for $2 seconds (default 0.15): real XTEST events, as a keyboard gives them.
hold_key() {
  xdotool keydown "$1"
  sleep "${2:-0.15}"
  xdotool keyup "$1"
}

# A screenshot of the game's window into $1 (PNG); false, with no file there, when the window
# cannot be read (as right after it appears), so that no earlier picture is taken for it.
shot() { rm -f "$1"; import -window "$WINDOW" "$1"; }

# The colour of pixel ($2, $3) of image $1, as "r,g,b" in 0..255.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# The largest channel value anywhere in image $1 (0 means all black).
brightest() { convert "$1" -colorspace gray -format "%[fx:int(255*maxima)]" info: ; }

# ImageMagick itself where the system has it, for exact colours.
IM_CONVERT=convert
[ -x /usr/bin/convert ] && IM_CONVERT=/usr/bin/convert

# Writes the text $2 (printf format: use \n) into WORK/$1, making its folder.
put_file() {
  mkdir -p "$(dirname "$WORK/$1")"
  printf "$2" >"$WORK/$1"
}

# A PNG of one opaque colour: put_image PATH WIDTH HEIGHT COLOUR (path below WORK/data/images).
put_image() {
  mkdir -p "$(dirname "$WORK/data/images/$1")"
  "$IM_CONVERT" -size "${2}x${3}" "xc:$4" -alpha off "PNG24:$WORK/data/images/$1"
}

# The largest value of channel $6 (R, G or B; default: brightness) in the $4 x $5 region of
# image $1 whose top-left pixel is ($2, $3), in 0..255.
region_max() {
  local channel=(-colorspace gray)
  [ -n "${6:-}" ] && channel=(-channel "$6" -separate)
  "$IM_CONVERT" "$1" -crop "${4}x${5}+${2}+${3}" +repage "${channel[@]}" \
    -format "%[fx:int(255*maxima+0.5)]" info:
}

# The first and last column of row $2 of image $1 whose colour is exactly $3 (as "r,g,b"),
# printed as "first last"; nothing when the row has no such pixel.
colour_span() {
  "$IM_CONVERT" "$1" -crop "1280x1+0+$2" +repage -depth 8 txt:- |
    awk -v want="($3)" -F'[ ,:]+' 'NR > 1 {
      c = $0; sub(/^[^(]*/, "", c); sub(/\).*/, ")", c); gsub(/ /, "", c)
      if (c == want) { if (first == "") first = $1; last = $1 }
    } END { if (first != "") print first, last }'
}

# Takes screenshots into $2 until the command $3... succeeds on it, for up to $1 seconds.
wait_shot() {
  local limit=$1 file=$2 i
  shift 2
  for ((i = 0; i < limit * 10; i++)); do
    shot "$file" && "$@" "$file" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for: $*"
    sleep 0.1
  done
  return 1
}

# Whether pixel ($2, $3) of image $1 is exactly the colour $4 ("r,g,b").
pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }

# Whether the title menu shows in screenshot $1, its white title in the middle at full
# brightness: the fade into it is over, and it takes keys (while a fade lasts, no state does,
# and a key let go then is lost).
menu_shows() { [ "$(region_max "$1" 340 128 600 64)" -ge 250 ]; }

#!/usr/bin/env bash
# The music of the real binary: what it hands the sound device (captured through ALSA's file
# plugin), with the music file present, missing and corrupt, and on a machine without a sound
# card. In every case the game runs, closes with exit code 0 and prints nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/maps.sh"
prepare_tree
put_test_art
put_map house/main 'backcolour:0.200000:0.400000:0.600000\n'
tool="$BUILD_DIR/tests/audio/audio_tool"
track="$WORK/data/audio/Tolvenar_-_10_-_Ghost_Light.ogg"
mkdir -p "$WORK/data/audio" "$WORK/home"
"$tool" tone "$WORK/tone.ogg" || fail "cannot make the test track"

# ALSA's "default" as the process sees it, through a HOME of the test's own: the file plugin
# writing into the capture $1. Its null slave has no clock and takes whatever it is given at
# once: only the game's own pacing keeps the capture as long as the game played.
export HOME="$WORK/home"
unset XDG_CONFIG_HOME
capture_to() {
  rm -f "$1"
  echo "pcm.!default { type file slave.pcm \"null\" file \"$1\" format \"raw\" }" >"$HOME/.asoundrc"
}
no_sound_card() { echo 'pcm.!default { type hw card "Nothing" }' >"$HOME/.asoundrc"; }

now() { date +%s.%N; }

# Until the capture $1 holds $2 bytes.
wait_written() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge "$2" ] && return 0
    sleep 0.05
  done
  fail "the game wrote less than $2 bytes of sound to $1"
}

# The capture $1 (44.1 kHz stereo 16-bit) holds no more sound than the game ran, from $2 to $3
# (seconds), give or take a tenth of a second: a mixer that ran ahead of the clock would have
# written far more.
check_length() {
  local bytes
  bytes=$(stat -c %s "$1")
  awk -v bytes="$bytes" -v from="$2" -v to="$3" 'BEGIN { exit !(bytes / 176400 <= to - from + 0.1) }' ||
    fail "$case: $bytes bytes of sound in $(awk -v from="$2" -v to="$3" 'BEGIN { print to - from }') s"
}

# Starts the game, lets it play until $1 holds $2 bytes (or, without $1, a while), closes it.
play_and_close() {
  local started
  started=$(now)
  start_game
  wait_window
  if [ -n "${1:-}" ]; then wait_written "$1" "$2"; else sleep 0.5; fi
  close_window
  wait_exit 5
  [ "$GAME_RC" = 0 ] || fail "$case: exit code $GAME_RC"
  [ -s "$WORK/out.txt" ] && fail "$case: the game printed: $(cat "$WORK/out.txt")"
  [ -n "${1:-}" ] && check_length "$1" "$started" "$(now)"
  return 0
}

# The test track is 4410 frames of 4 bytes. From the menu, through the fade, into a level:
# the state changes neither restart nor interrupt the track, so the whole capture after the
# silence before the start is the track looping, sample for sample. That silence is what the
# game took to decode the track after starting the engine: well under a second.
case="music present"
cp "$WORK/tone.ogg" "$track"
capture_to "$WORK/present.raw"
started=$(now)
start_game
wait_window
sleep 0.2
in_level() { pixel_is "$1" 20 20 51,102,153; }
wait_shot 5 "$WORK/menu.png" menu_shows || fail "$case: no menu"
hold_key Return
wait_shot 5 "$WORK/level.png" in_level || fail "$case: New did not start the level"
wait_written "$WORK/present.raw" $((4410 * 4 * 12))
close_window
wait_exit 5
[ "$GAME_RC" = 0 ] || fail "$case: exit code $GAME_RC"
[ -s "$WORK/out.txt" ] && fail "$case: the game printed: $(cat "$WORK/out.txt")"
check_length "$WORK/present.raw" "$started" "$(now)"
"$tool" loops "$track" "$WORK/present.raw" 10 1 || fail "$case: the device did not get the track looping"

case="music missing"
rm -f "$track"
capture_to "$WORK/missing.raw"
play_and_close "$WORK/missing.raw" 50000
"$tool" silent "$WORK/missing.raw" || fail "$case: the device got something other than silence"

case="music corrupt"
head -c 20000 /dev/urandom >"$track"
capture_to "$WORK/corrupt.raw"
play_and_close "$WORK/corrupt.raw" 50000
"$tool" silent "$WORK/corrupt.raw" || fail "$case: the device got something other than silence"

# A FIFO in place of the music file, with a writer waiting on its other end: the game never
# opens it (the writer's own open would then return, and it would end), and plays silence. The
# game starts its window and fonts before it reads the music, far longer than the writer takes
# to block; the writer gives up by itself after a minute, so that a failed run leaves nothing.
case="music a FIFO with a writer waiting"
rm -f "$track"
mkfifo "$track"
timeout 60 bash -c 'true >"$1"' writer "$track" &
writer=$!
capture_to "$WORK/fifo.raw"
play_and_close "$WORK/fifo.raw" 50000
"$tool" silent "$WORK/fifo.raw" || fail "$case: the device got something other than silence"
kill -0 "$writer" 2>/dev/null || fail "$case: the game opened the FIFO"
kill "$writer"
wait "$writer" 2>/dev/null
rm -f "$track"

case="no sound card"
cp "$WORK/tone.ogg" "$track"
no_sound_card
play_and_close

echo "music test passed"

# Sourced by record_game.sh and replay_game.sh: the debug program started in
# a directory of its own ($work/bin, beside the sample tree $work/fs) with
# one execution option, and driven as at the cabinet from its mode-select
# menu to the first frame of the stage: the attract mode chosen, both guns
# switched to the cabinet's guns in the debug menu ("GunMgr|1p control" and
# "|2p control", "gun": the mouse and the arrow keys of the simulated
# cabinet), coins, START 1, START 1 again to choose the stage's start-up
# script. Needs: shooter, fsdir, xshot set, the X display of its own.
window="Torvo(HARWICK)"
drive_setup() {
  work="$(mktemp -d)"
  mkdir -p "$work/bin/state" "$work/bin/replay"
  cp "$shooter" "$work/bin/shooter"
  ln -s "$fsdir" "$work/fs"
  err="$work/err.txt"
  touch /var/tmp/warning   # the warning was shown once: the attract loop takes START at once
}
fail() { echo "$1"; tail -n 40 "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
await() {   # a line of the log, at most $2 seconds; the program's end is a miss
  local until=$((SECONDS + $2))
  until [ "$(grep -c -- "$1" "$err")" -ge "${3:-1}" ]; do
    { kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $until ]; } || fail "did not reach: $1"
    sleep 0.2
  done
}
key_pause=0.25   # after each key: the menus take one at a time
key() { "$(dirname "$xshot")/shooter_xkey" "$window" "$@" || fail "no key sent"; sleep "$key_pause"; }
drive_to_stage() {   # OPTION: starts the program and leaves it at the stage's first frames
  (cd / && exec "$work/bin/shooter" -vga "$1" >"$work/out.txt" 2>"$err") &
  pid=$!
  await "entry : object_RPG" 90   # the last bank of the power-on: the mode-select menu is up
  sleep 1
  key Down; key a                 # ADVER
  await "=== \[ADVER\]" 30
  sleep 1
  # The debug menu's root: Widget, Debug, Env, Sound, ZEL, FrameRate, GunMgr.
  key Escape
  for k in Down Down Down Down Down Down a a a b Down a a; do key "$k"; done
  key Escape
  sleep 2
  for _ in 1 2 3; do key 5; done  # COIN 1 (free play in the debug configuration)
  key 1                           # START 1
  await "GameMgr: play begins" 30
  sleep 1
  key 1                           # the stage selection: START chooses the start-up script
  await "GameMgr: stage start-up" 30
}

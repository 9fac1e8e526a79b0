# Sourced by record_game.sh and replay_game.sh: the debug program started in
# a directory of its own ($work/bin, beside the sample tree $work/fs) with
# one execution option, and driven as at the cabinet from its mode-select
# menu to the first frame of the stage: the attract mode chosen, both guns
# switched to the cabinet's guns in the debug menu ("GunMgr|1p control" and
# "|2p control", "gun": the mouse and the arrow keys of the simulated
# cabinet), coins, START 1, START 1 again to choose the stage's start-up
# script. Needs: shooter, fsdir, xshot set, the X display of its own. The
# waits are on the program's frames (drive.sh).
window="Torvo(HARWICK)"
. "$(dirname "${BASH_SOURCE[0]}")/drive.sh"
drive_setup() {
  work="$(mktemp -d)"
  mkdir -p "$work/bin/state" "$work/bin/replay"
  cp "$shooter" "$work/bin/shooter"
  ln -s "$fsdir" "$work/fs"
  err="$work/err.txt"
  warning_seen   # the warning was shown once: the attract loop takes START at once
}
fail() { echo "$1"; grep -v '^frame [0-9]*$' "$err" | tail -n 40; kill -TERM "$pid" 2>/dev/null; exit 1; }
key_pause=15   # after each key: the menus take one at a time
drive_to_stage() {   # OPTION: starts the program and leaves it at the stage's first frames
  (cd / && exec "$work/bin/shooter" -vga "$1" >"$work/out.txt" 2>"$err") &
  pid=$!
  await "entry : object_RPG" 90   # the last bank of the power-on: the mode-select menu is up
  after 60
  key Down; key a                 # ADVER
  await "=== \[ADVER\]" 30
  after 60
  # The debug menu's root: Widget, Debug, Env, Sound, ZEL, FrameRate, Credit, GunMgr.
  key Escape
  for k in Down Down Down Down Down Down Down a a a b Down a a; do key "$k"; done
  key Escape
  frames 120
  for _ in 1 2 3; do key 5; done  # COIN 1 (free play in the debug configuration)
  key_until "=== \[GAME\]" 10 1  # START 1
  await "GameMgr: play begins" 30
  after 60
  # The stage selection: START chooses the start-up script.
  key_until "GameMgr: stage start-up" 10 1
}

#!/usr/bin/env bash
# quick_taps.sh SHOOTER FS XSHOT: the release program on a fresh cabinet at
# 640x480, fed taps shorter than a frame through X (the xkey tool beside
# XSHOT: each press sent together with its release): six coin taps in the attract
# loop, then, once a game runs, twelve quick clicks of player 1's trigger at
# the screen (fewer than a magazine, ten frames apart, further than the gun's
# firing interval). Every one must count: the cabinet's coin bookkeeping in its
# SRAM holds six coins, the game bookkeeping twelve trigger presses of player
# 1, and the log's stage result at least twelve shots. The game is the second
# stage's (the tree's run option starts it there), which ends with its result
# however little the player shoots (a player shot down takes the continue).
set -u
shooter="$1"; fsdir="$2"; xshot="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# A screen of its own: other program tests' windows have the same name.
if [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
coins=6; clicks=12
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin/state"
cp "$shooter" "$work/bin/shooter"
window="Torvo(HARWICK)"
xkey="$(dirname "$xshot")/shooter_xkey"
err="$work/err.txt"
cd /
fail() { echo "$1"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
. "$here/drive.sh"   # the waits by the program's frames
warning_seen   # the warning was shown once: the logos come first
second_stage_tree "$fsdir" "$work/fs"
# The catch-up passes stay on: a busy machine's catch-up must lose no tap.
unset SHOOTER_LOCKSTEP

"$work/bin/shooter" -vga >"$work/out.txt" 2>"$err" &
pid=$!
await "=== \[1\]" 90
after 60
"$xkey" "$window" taps 5 "$coins" || fail "no coin taps sent"   # COIN 1
frames 120   # the coins lead to the title
key 1        # START 1
await "=== \[2\]" 30
await "GameMgr: stage start-up" 30
after 60
# Each click apart from the last by the program's own frames, past the gun's
# firing interval: on a busy machine a frame can outlast the clicks' own gap,
# and two clicks in one frame would rightly fire once.
for _ in $(seq 1 "$clicks"); do
  "$xkey" "$window" quickclicks 320 240 1 || fail "no click sent"
  frames 10
done
await_continuing "GameMgr: play ends" 120
kill -TERM "$pid"
wait "$pid"
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "exit status $status"; failed=1; }
python3 - "$work/bin/state/sram.bin" "$err" "$coins" "$clicks" <<'PY' || failed=1
import re, struct, sys
sram = open(sys.argv[1], 'rb').read()
log = open(sys.argv[2], errors='replace').read()
coins, clicks = int(sys.argv[3]), int(sys.argv[4])
# The credit engine's record at 0x4000: CRC, 8 reserved bytes, the credit
# data (20 bytes), then the coin bookkeeping: the coins of each chute.
chute1, = struct.unpack_from('<I', sram, 0x4000 + 32)
# The game bookkeeping at 0xC000: per player from 152, 20 bytes apart, the
# trigger presses first.
triggers, = struct.unpack_from('<I', sram, 0xC000 + 152)
m = re.search(r'PlayerResult: P0 stage 2: (\d+) shots', log)
shots = int(m.group(1)) if m else -1
print('coins %d of %d tapped, trigger presses %d of %d clicked, shots %d' % (chute1, coins, triggers, clicks, shots))
# Every press counts once (the bookkeeping's presses); each fired (a frame that
# catches up slow frames sees its trigger held for each game frame it stands
# for, so a busy machine may fire a second round at the gun's interval).
ok = chute1 == coins and triggers == clicks and shots >= clicks
sys.exit(0 if ok else 1)
PY
[ $failed -eq 0 ] || cat "$work/out.txt" "$err"
exit $failed

#!/usr/bin/env bash
# Drives test-mode runs with synthetic key presses on a private X display:
# F3 (SERVICE) walks the main menu to GAME ASSIGNMENTS, F2 (TEST) opens it,
# steps the difficulty and leaves by EXIT; EXIT of the main menu ends the
# run. Checks that the difficulty in state/eeprom.bin moved on by one and
# that a second run keeps it. scripts/testmode_check.sh [debug|release]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
config="${1:-debug}"
bin="$root/build/$config/bin"
if [ -z "${TESTMODE_CHECK_INNER:-}" ]; then
  command -v xdotool >/dev/null || { echo "testmode_check: xdotool is missing (scripts/setup.sh)" >&2; exit 1; }
  [ -x "$bin/shooter" ] || { echo "testmode_check: build the $config configuration first" >&2; exit 1; }
  TESTMODE_CHECK_INNER=1 exec bash "$root/scripts/xvfb.sh" bash "$0" "$config"
fi
cd "$bin"
# The one-time warning's marker in the build folder, not the machine's /var/tmp.
export SHOOTER_MARKER_DIR="${SHOOTER_MARKER_DIR:-$root/build/$config/tests/marker/testmode-check}"

# The operator settings record lies at 0x1000 of the EEPROM, the difficulty
# at its byte 13.
difficulty() { od -An -tu1 -j $((0x1000 + 13)) -N1 state/eeprom.bin | tr -d ' '; }
press() { for k in "$@"; do xdotool keydown "$k"; sleep 0.2; xdotool keyup "$k"; sleep 0.3; done; }

# Starts a test-mode run and waits for its main menu (the mode's log line
# names it, or gives its number in the release configuration); $pid and $log are set.
start() {
  log="$(mktemp)"
  ./shooter -t >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do grep -q "=== \[\(TESTMODE\|4\)\]" "$log" && break; sleep 0.1; done
  grep -q "=== \[\(TESTMODE\|4\)\]" "$log" || { tail -20 "$log"; kill $pid; exit 1; }
  sleep 0.5
  xdotool mousemove 10 10
}
# Ends the run through the main menu's EXIT and waits for the program.
finish() {
  press F2
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then echo "testmode_check: EXIT did not end the run" >&2; kill $pid; exit 1; fi
  wait $pid || true
  rm -f "$log"
}

# Without guns with vibrators (switch-bank bit 2) the two reaction rows are hidden.
dipsw="$(sed -n 's/^dipsw=//p' state/settings.txt 2>/dev/null || echo 0)"
rows=5
(( ${dipsw:-0} & 4 )) && rows=7

start
before="$(difficulty)"
press F3 F3 F3 F2                        # the cursor starts on EXIT; open GAME ASSIGNMENTS
press F3 F2                              # EXIT -> GAME DIFFICULTY; step it
for _ in $(seq 1 "$rows"); do press F3; done
press F2                                 # EXIT: the screen writes the settings back
sleep 2.5                                # the configuration manager writes within two seconds
press F3 F3 F3 F3                        # GAME ASSIGNMENTS -> ... -> EXIT
finish
after="$(difficulty)"
expected=$(( (before + 1) % 5 ))
[ "$after" = "$expected" ] || { echo "testmode_check: difficulty $before -> $after, expected $expected" >&2; exit 1; }

start                                    # a restart reads it back and keeps it
finish
[ "$(difficulty)" = "$expected" ] || { echo "testmode_check: the restart lost the difficulty" >&2; exit 1; }
echo "testmode_check: difficulty $before -> $after, kept after a restart"

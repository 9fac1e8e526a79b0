# Sourced by the whole-program tests: the program driven by what its log
# shows, never by the wall clock, so that a busy machine, where the program
# runs slower than real time, changes how long a test takes and not what it
# sees. The program started by the sourcing script logs "frame N" after each
# displayed frame, N its game frames so far (SHOOTER_FRAME_LOG=1), and runs
# in lock step (SHOOTER_LOCKSTEP=1: one game pass a displayed frame, never a
# catch-up pass), so that its inputs meet the same game frames on any
# machine, and logs "aims ID:X,Y ..." in play, where a shot hits each
# object (SHOOTER_AIM_LOG=1), and logs "debug menu cursor: NAME" when the
# debug menu's cursor moves onto the item NAME (SHOOTER_MENU_LOG=1); all four
# exported here. While the driver sends a key or takes a
# picture the program is held (held), so that the driver's own slowness
# costs no frames either. A wait ends when the log shows what it waits for,
# and fails when the program has ended, has made no progress (its log did
# not grow) for PROGRAM_STALL seconds (120), or has shown the frames the
# wait allows.
# Needs of the sourcing script: pid (the program), err (its standard error),
# fail (prints its argument, ends the program and the test), and for keys
# and clicks window (the window's name) and xshot (the xkey tool beside it).
export SHOOTER_FRAME_LOG=1 SHOOTER_LOCKSTEP=1 SHOOTER_AIM_LOG=1 SHOOTER_MENU_LOG=1
# The one-time warning's marker ("warning") lies in the test's own folder,
# never in the machine's /var/tmp: CTest names one in the build tree
# (SHOOTER_MARKER_DIR), a run by hand takes the scratch directory's.
export SHOOTER_MARKER_DIR="${SHOOTER_MARKER_DIR:-${work:-${TMPDIR:-/tmp}}/marker}"
# warning_seen: the warning was shown once, the logos come first;
# warning_unseen: a first start, the warning comes first.
warning_seen() { mkdir -p "$SHOOTER_MARKER_DIR" && : >"$SHOOTER_MARKER_DIR/warning"; }
warning_unseen() { mkdir -p "$SHOOTER_MARKER_DIR" && rm -f "$SHOOTER_MARKER_DIR/warning"; }
program_stall="${PROGRAM_STALL:-120}"
key_hold=6     # frames a key or a button stays down (the pads repeat a key held 30)
key_pause=0    # frames after each key or click

# The log is followed by a descriptor of this shell (no process a poll, so a
# busy machine does not make the waits overshoot): _frame is the last frame
# it showed, _aims the last aim line's points (" ID:X,Y ..."; the program
# logs them with SHOOTER_AIM_LOG=1), _drive_new 1 when the last read found
# more of it. A new pid (the program started again, its log truncated)
# starts it over.
_frame=0
_aims=
_drive_read() {
  local line
  _drive_new=0
  if [ "${_drive_pid:-}" != "$pid" ]; then
    [ -z "${_drive_fd:-}" ] || exec {_drive_fd}<&-
    _drive_fd=
    _drive_pid="$pid"
    _drive_part=
    _frame=0
    _aims=
  fi
  if [ -z "${_drive_fd:-}" ]; then
    [ -e "$err" ] || return 0
    exec {_drive_fd}<"$err"
  fi
  while IFS= read -r -u "$_drive_fd" line; do
    _drive_new=1
    line="$_drive_part$line"
    _drive_part=
    if [[ $line =~ ^frame\ ([0-9]+)$ ]]; then _frame="${BASH_REMATCH[1]}"
    elif [[ $line == "aims"* ]]; then _aims="${line#aims}"
    fi
  done
  # A line not yet ended: kept for the next read.
  [ -z "$line" ] || { _drive_new=1; _drive_part+="$line"; }
}

# _drive_sleep [SECONDS]: a fiftieth of a second or SECONDS, without a
# process (the driver's own processes cost the processors the program shares).
_drive_sleep() {
  [ -n "${_drive_sleep_fd:-}" ] || exec {_drive_sleep_fd}<> <(:)
  read -r -t "${1:-0.02}" -u "$_drive_sleep_fd" _ || true
}

# program_progress WHAT: fails when the program has ended, or when its log
# has not grown for program_stall seconds; WHAT names what was awaited. A
# wait starts its watch with _drive_at empty.
program_progress() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended before: $1"
  _drive_read
  if [ "$_drive_new" = 1 ] || [ -z "${_drive_at:-}" ]; then
    _drive_at=$SECONDS
  elif [ $((SECONDS - _drive_at)) -ge "$program_stall" ]; then
    fail "no progress for ${program_stall} s before: $1"
  fi
}

# frame_now: the last frame the log shows (0 before the first).
frame_now() {
  _drive_read
  echo "$_frame"
}

# await LINE [SECONDS [COUNT]]: until the log holds COUNT (1) lines matching
# LINE (a grep pattern); a miss when the program has shown SECONDS (300) of
# its own time (60 frames a second) first. "-" for SECONDS is the default.
await() {
  _await "$@" || fail "did not reach in ${2:-300} s of the program's frames: $1"
}
_await() {   # as await; status 1 on a miss
  local want="${3:-1}" budget="${2:--}" until
  [ "$budget" != - ] || budget=300
  _drive_read
  until=$((_frame + budget * 60))
  _drive_at=
  until [ "$(grep -c -m "$want" -- "$1" "$err")" -ge "$want" ]; do
    program_progress "$1"
    [ "$_frame" -lt "$until" ] || return 1
    _drive_sleep 0.2
  done
  _mark=$(_line_frame "$1" "$want")
}

# _line_frame PATTERN COUNT: the last frame the log showed before its
# COUNT-th line matching PATTERN: the frame in which that line was logged.
_mark=0
_line_frame() {
  local n
  n=$(grep -n -- "$1" "$err" | sed -n "${2}p" | cut -d: -f1)
  awk -v n="${n:-0}" 'NR >= n { exit } /^frame [0-9]+$/ { f = $2 } END { print f + 0 }' "$err"
}

# after N: until N frames after the frame in which the line the last wait
# awaited was logged, however late the wait saw it, so that what follows
# meets the same game frame on any machine. Says so when the driver was
# later than that already.
after() {
  local target=$((_mark + $1))
  _drive_read
  [ "$_frame" -le "$target" ] || echo "after $1: the driver came $((_frame - target)) frames late"
  _drive_at=
  while [ "$_frame" -lt "$target" ]; do
    program_progress "frame $target"
    [ "$_frame" -ge "$target" ] || _drive_sleep
  done
}

# key_until LINE SECONDS KEY..: the keys (each as key takes it), again while
# the log does not show LINE within SECONDS of the program's time after
# them: a mode that takes a key only in some of its frames (a fade, a load)
# gets it. Five rounds at most.
key_until() {
  local line="$1" budget="$2" round have
  shift 2
  have=$(grep -c -- "$line" "$err" || true)   # a count of 0 is no failure
  for round in 1 2 3 4 5; do
    key "$@"
    _await "$line" "$budget" $((have + 1)) && return 0
  done
  fail "did not reach after 5 rounds of $*: $line"
}

# frames N: until N more frames have been shown after the current one.
frames() {
  local target
  _drive_read
  target=$((_frame + 1 + $1))
  _drive_at=
  while [ "$_frame" -lt "$target" ]; do
    program_progress "frame $target"
    [ "$_frame" -ge "$target" ] || _drive_sleep
  done
}

# held COMMAND..: the command run with the program stopped (SIGSTOP) and
# let go after it whatever its status, so that what the driver does between
# its waits (a tool started, a picture taken) takes none of the program's
# frames: a program behind real time catches up after a stop by its skip
# limit only (two passes), never by the time it was held.
held() {
  local status
  kill -STOP "$pid" 2>/dev/null
  "$@"
  status=$?
  kill -CONT "$pid" 2>/dev/null
  return $status
}

# xkey EVENT ARG..: one event of the xkey tool to the window.
xkey() { held "$(dirname "$xshot")/shooter_xkey" "$window" "$@" || fail "no key sent: $*"; }

# window_shot FILE: the window's picture (a BMP) as the frame shown when
# the driver asked for it.
window_shot() { held "$xshot" "$1" "$window"; }

# key KEYSYM | key click X Y [BUTTON..] | key rclick X Y: as xkey's, held
# for key_hold frames (a click's pointer moved there that long before it),
# then up for a frame or more, then key_pause frames.
key() {
  case "$1" in
    click | rclick)
      local x="$2" y="$3" buttons b i=0
      if [ "$1" = rclick ]; then buttons=(3); else buttons=("${@:4}"); fi
      [ ${#buttons[@]} -gt 0 ] || buttons=(1)
      xkey motion "$x" "$y"
      frames "$key_hold"
      for b in "${buttons[@]}"; do
        [ $i -eq 0 ] || frames $((key_hold / 2))
        xkey buttondown "$x" "$y" "$b"
        i=$((i + 1))
      done
      frames "$key_hold"
      for b in "${buttons[@]}"; do xkey buttonup "$x" "$y" "$b"; done
      ;;
    *)
      xkey keydown "$1"
      frames "$key_hold"
      xkey keyup "$1"
      ;;
  esac
  frames 1
  [ "$key_pause" -eq 0 ] || frames "$key_pause"
}

# await_continuing LINE [SECONDS]: as await, but a player shot down meanwhile
# takes the game's continue with START 1 (a credit each): the program tests
# that leave the stage to its enemies reach its end.
await_continuing() {
  local budget="${2:-300}" taken
  taken=$(grep -c -- "GameMgr: continue" "$err" || true)
  while ! _await "$1" 5; do
    budget=$((budget - 5))
    [ "$budget" -gt 0 ] || fail "did not reach in ${2:-300} s of the program's frames: $1"
    if [ "$(grep -c -- "GameMgr: continue" "$err" || true)" -gt "$taken" ]; then
      taken=$((taken + 1))
      key_until "GameMgr: play resumes" 10 1
    fi
  done
}

# second_stage_tree FS DIR: DIR as the sample tree FS, its run option
# ("startUpBri" of AppConfig.cfg) starting a game at the second stage.
second_stage_tree() {
  local entry
  mkdir -p "$2"
  for entry in "$1"/*; do [ "$(basename "$entry")" = AppConfig.cfg ] || ln -s "$entry" "$2/"; done
  printf '[RunOption_TEST]\nstartUpBri = ./jp/stage2/startup.bribin\n' >"$2/AppConfig.cfg"
}

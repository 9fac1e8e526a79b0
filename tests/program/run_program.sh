#!/usr/bin/env bash
# run_program.sh SHOOTER FS CONFIG [CASE]: runs a copy of the program beside
# the sample tree in a scratch directory (its own cabinet state), started from
# another working directory, waits for the modes the start-up must reach, ends
# it with SIGTERM and checks what it printed. Cases:
#   clean          the tree as built: start-up in order, banks loaded, clean end
#   missing-bank   one resident bank file removed: the start-up goes on and
#                  the failure is logged once
#   cabinet-files  a bad settings line and an EEPROM file that cannot be
#                  opened: both named on standard error, the program starts
#   fifo-settings  the settings file is a named pipe: a message, and the
#                  program starts with every switch off (640x480)
set -u
shooter="$1"; fsdir="$2"; config="$3"; case="${4:-clean}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin/state"
cp "$shooter" "$work/bin/shooter"
if [ "$case" = missing-bank ]; then
  cp -r "$fsdir" "$work/fs"
  rm "$work/fs/bank/object_Item.bnk"
else
  ln -s "$fsdir" "$work/fs"
fi
args=(-vga)
case "$case" in
  cabinet-files)
    printf 'dipsw=0xZZ\n' >"$work/bin/state/settings.txt"
    mkdir "$work/bin/state/eeprom.bin" ;;
  fifo-settings)
    mkfifo "$work/bin/state/settings.txt"
    args=() ;;   # the switch bank chooses the resolution
esac

if [ "$config" = "release" ]; then
  want=("=== \[5\]" "=== \[1\]")   # the preload mode, then the attract mode
  loaded="=== \[1\]"
else
  want=("=== \[JVS_CON\]")
  loaded="entry : object_RPG"   # the last bank the power-on phases load
fi

# Standard output and standard error apart: the cases check what reaches the
# latter, where every line below is written.
cd /
"$work/bin/shooter" "${args[@]}" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
err="$work/err.txt"
deadline=$((SECONDS + 90))
for w in "${want[@]}" "$loaded"; do
  until grep -q "$w" "$err"; do
    if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      echo "did not reach: $w"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1
    fi
    sleep 0.2
  done
done
kill -TERM "$pid"
wait "$pid"
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
has() { grep -qF -- "$1" "$err" || { echo "missing: $1"; fail=1; }; }
count() { [ "$(grep -cF -- "$1" "$err")" -eq "$2" ] || { echo "not $2 time(s): $1"; fail=1; }; }

case "$case" in
  clean)
    # The start-up and shutdown lines, in order.
    last=0
    for line in "MyApp::Initialize()" "qn: texture parameter 0x8DEC" "InitDeviceObjects" "${want[@]}" "MyApp::Finalize()"; do
      n=$(grep -n -m1 "$line" "$err" | cut -d: -f1)
      if [ -z "$n" ] || [ "$n" -lt "$last" ]; then echo "out of order or missing: $line"; fail=1; fi
      last=${n:-$last}
    done
    # The arcade server reports the board only in the debug configuration.
    [ "$config" = "release" ] || grep -q "ArcadeInit: 1 JVS node(s) found." "$work/out.txt" ||
      { echo "missing: the JVS node"; fail=1; }
    # The tree was found from another working directory.
    has "entry : primitive"
    count "couldn't init databank" 0
    [ -f "$work/bin/state/sram.bin" ] && [ "$(stat -c %s "$work/bin/state/sram.bin")" -eq 262144 ] ||
      { echo "no 256 KiB SRAM file"; fail=1; }
    # The graphics library's capability table, and no GL error on the way.
    grep -q "qn: texture image units [0-9]*, coordinate units [0-9]*" "$err" || { echo "no capability table"; fail=1; }
    count "glerr" 0 ;;
  missing-bank)
    count "couldn't init databank (object_Item,-1)" 1
    count "couldn't init databank" 1 ;;
  cabinet-files)
    has "$work/bin/state/settings.txt line 1: dipsw must be 0 to 255"
    has "cannot open $work/bin/state/eeprom.bin: Is a directory" ;;
  fifo-settings)
    has "cannot read $work/bin/state/settings.txt: is not a regular file; every switch is off"
    has "Change Resolution[640,480]" ;;
  *) echo "unknown case $case"; fail=1 ;;
esac
[ $fail -eq 0 ] || cat "$work/out.txt" "$err"
exit $fail

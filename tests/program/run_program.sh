#!/usr/bin/env bash
# run_program.sh SHOOTER FS CONFIG [CASE [XSHOT PICTURE]]: runs a copy of the program beside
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
#   screen         the window taken with XSHOT into PICTURE while the start-up
#                  text shows (debug: the mode-select menu; release: the
#                  preload text), and its rows of text pixels checked
#   testmode-screen the same of a test-mode run (-t): its main menu
#   menu-screen    debug: the debug menu opened with Escape (sent by the
#                  xkey tool beside XSHOT) over the mode-select menu
#   attract        release: the attract mode reaches its promotional movie
#                  (after the one-time warning and the logos)
#   attract-screen release: the window taken while that movie plays, its
#                  letterbox and picture rows checked
#   attract-logo-screen release: the window taken during the first logo
#                  layout (the warning's marker made first), its white
#                  backdrop and its line of black text checked
set -u
shooter="$1"; fsdir="$2"; config="$3"; case="${4:-clean}"; xshot="${5:-}"; picture="${6:-}"
here="$(cd "$(dirname "$0")" && pwd)"
# The picture needs a screen of its own: other program tests may have their
# windows, of the same name, on a shared display.
if [[ "$case" == *screen ]] && [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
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
  testmode-screen)
    args+=(-t) ;;
  attract-logo-screen)
    touch /var/tmp/warning ;;   # the warning was shown once: the logos come first
esac

if [ "$case" = testmode-screen ]; then
  want=("=== \[\(TESTMODE\|4\)\]")   # the debug configuration names the mode, release numbers it
  loaded="${want[0]}"
elif [ "$case" = attract-logo-screen ]; then
  want=("=== \[1\]")
  loaded="${want[0]}"
elif [[ "$case" == attract* ]]; then
  want=("=== \[1\]")
  loaded="(KIT) movie ../fs/sfd/mov_adv_010_advertize.sfd plays"
elif [ "$config" = "release" ] && [ "$case" = screen ]; then
  want=("=== \[5\]")   # the picture is taken in the preload mode
  loaded="=== \[5\]"
elif [ "$config" = "release" ]; then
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
if [[ "$case" == *screen ]]; then
  # A few frames after the mode's log line; the text stays while the mode
  # does (the menu until a choice, the preload for a frame or more a bank).
  # The logo layout lasts two seconds from the mode's start.
  case "$case" in
    attract-screen) sleep 1.5 ;;
    attract-logo-screen) sleep 0.8 ;;
    *) sleep 0.3 ;;
  esac
  if [ "$case" = menu-screen ]; then
    "$(dirname "$xshot")/shooter_xkey" "Torvo(HARWICK)" Escape || { echo "no key sent"; kill -TERM "$pid"; exit 1; }
    sleep 0.5
  fi
  "$xshot" "$picture" "Torvo(HARWICK)" || { echo "no picture of the window"; kill -TERM "$pid"; exit 1; }
  if [ "$case" = attract-logo-screen ] && grep -q "mov_adv_010_advertize.sfd plays" "$err"; then
    echo "the picture came after the logos"; kill -TERM "$pid"; exit 1
  fi
fi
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
    # The render system carved the game's configuration.
    has "DvSystemInit: 18695296 bytes: stack 0, system heap 0, object 0, texture 0, entry 16777216, store 0, print 344064, print line 512, vertex pool 1572864"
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
  screen)
    # 640x480, 8-pixel cells. Debug: "== Mode Select ==" in rows 96-103, the
    # first modes from row 112 on, 16 apart, nothing above, between the title
    # and the first mode, or below the last. Release: the two preload lines in
    # 8 x 16 cells at rows 224 and 256.
    if [ "$config" = "release" ]; then
      bands=(0:224:0:0 224:240:200: 240:256:0:0 256:272:100: 272:480:0:0)
    else
      bands=(0:96:0:0 96:104:100: 104:112:0:0 112:120:50: 128:136:30: 144:152:20: 410:480:0:0)
    fi
    python3 "$here/check_capture.py" "$picture" "${bands[@]}" || fail=1 ;;
  testmode-screen)
    # 640x480, the 4:3 font: "GAME TEST MODE" in rows 29-39, the seven menu
    # rows 16 apart from row 61 on ("-> EXIT" the last), the footer in rows
    # 445-455, nothing between.
    bands=(0:28:0:0 28:41:200: 41:60:0:0 60:72:150: 76:88:150: 92:104:250: 108:120:300: 124:136:200:
           140:152:250: 156:168:60: 168:444:0:0 444:457:500: 457:480:0:0)
    python3 "$here/check_capture.py" "$picture" "${bands[@]}" || fail=1 ;;
  menu-screen)
    # The root menu's box from (16, 12): its first row under the cursor bar
    # (0xC08080) in rows 19-35, its names in white from row 24 on; nothing
    # but the menu above the mode-select title.
    python3 "$here/check_capture.py" "$picture" 0:20:0:0 24:32:40: || fail=1
    python3 - "$picture" <<'PY' || fail=1
import struct, sys
data = open(sys.argv[1], 'rb').read()
off, = struct.unpack_from('<I', data, 10)
w, h = struct.unpack_from('<ii', data, 18)
stride = (w * 3 + 3) & ~3
bar = 0
for y in range(19, 36):
    row = off + stride * (h - 1 - y)
    for x in range(0, min(w, 400)):
        b, g, r = data[row + 3 * x: row + 3 * x + 3]
        bar += abs(r - 0xC0) < 24 and abs(g - 0x80) < 24 and abs(b - 0x80) < 24
print('cursor bar pixels', bar)
sys.exit(0 if bar >= 400 else 1)
PY
    ;;
  attract)
    # The attract task's movie manager took the promotional movie into slot
    # 0 and played it; the layouts before it were all found.
    count "Coundn't load zel" 0
    count "(KIT) movie ../fs/sfd/mov_adv_010_advertize.sfd plays" 1 ;;
  attract-screen)
    # 640x480: the 720x416 movie fills the width, black bands of 54 rows
    # above and below; its frames' white stripes in between; the centred
    # join invitation ("PRESS START", the credits below) at the bottom.
    python3 "$here/check_capture.py" "$picture" 0:54:0:0 56:424:2000: 426:480:100: || fail=1 ;;
  attract-logo-screen)
    # 640x480: the white backdrop everywhere but the text "A SHOOTER TEAM
    # PRODUCTION" at (120, 220) in rows 221-235, where about 1,700 pixels
    # are black.
    python3 "$here/check_capture.py" "$picture" 0:218:139400: 218:240:12000:14000 240:480:153400: || fail=1 ;;
  *) echo "unknown case $case"; fail=1 ;;
esac
[ $fail -eq 0 ] || cat "$work/out.txt" "$err"
exit $fail

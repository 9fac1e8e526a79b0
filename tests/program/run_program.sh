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
#   cabinet-records a first start names both record files missing, then with
#                  the SRAM's file overwritten by garbage and the EEPROM's cut
#                  short each file is named with its fault and the records
#                  go back to their defaults
#   fifo-settings  the settings file is a named pipe: a message, and the
#                  program starts with every switch off (640x480)
#   fifo-data      the pad assign file of the sample tree is a named pipe:
#                  refused at once, the program starts without a pad mapping
#   screen         the window taken with XSHOT into PICTURE while the start-up
#                  text shows (debug: the mode-select menu; release: the
#                  preload text), and its rows of text pixels checked
#   testmode-screen the same of a test-mode run (-t): its main menu
#   menu-screen    debug: the debug menu opened with Escape (sent by the
#                  xkey tool beside XSHOT) over the mode-select menu
#   widget-screen  debug: the widget panel's sample opened from the debug
#                  menu ("Widget|Sample Panel", the root's first entry) and
#                  the menu closed again, all with keys; then F2 hides the
#                  panel (PICTURE's "-hidden" sibling) and the run goes on
#   viewer-screen  debug, 1024x768: the model viewer chosen in the mode-select
#                  menu with keys, object 0's model row and the browser's
#                  "figure.hqo" clicked (xkey's pointer), the figure drawn
#   sprite-screen  debug, 1024x768: the sprite viewer chosen in the mode-select
#                  menu, the sample sprite's three files chosen and played
#                  from the debug menu with keys, the menu closed, the
#                  sprite drawn
#   attract        release: the attract mode reaches its promotional movie
#                  (after the one-time warning and the logos)
#   attract-screen release: the window taken while that movie plays, its
#                  letterbox and picture rows checked
#   pc-guns        release: a play at 640x480 with the mouse and the keys for
#                  the guns: player 1's crosshair where the pointer is and
#                  player 2's mark where its keys aim (PICTURE); the trigger
#                  held spends part of the magazine ("-fired" sibling); the
#                  pointer moved out of the window (the display's own
#                  pointer, xkey's warp) reloads ("-out"), with no crosshair
#                  out there, and a trigger pressed out at the border fires
#                  nothing ("-border"); the rounds read from the gauge
#   warning-marker release: a first start shows the warning (its texts drawn,
#                  PICTURE) and makes its
#                  marker in SHOOTER_MARKER_DIR (the test's folder); run
#                  with a /var/tmp of its own (a mount namespace, as root)
#                  that holds a marker, which it neither reads nor touches
#   attract-logo-screen release: the window taken during the first logo
#                  layout (the warning's marker made first), its white
#                  backdrop and its line of black text checked
#   game-screen    release: a coin leads the attract loop to its title, taken
#                  with the raised join invitation; more coins and START (sent
#                  by the xkey tool) leave it for the game mode, which loads
#                  the second stage (the tree's run option starts the game
#                  there); the window taken during play (the stage drawn, not
#                  the clear colour), then the route runs to its end (a
#                  player shot down takes the continue), the total result
#                  and the game over taken a picture after another, the
#                  return to the attract loop logged; the
#                  heads-up display's gauges and texts checked in the play
#                  picture, the ranking screen that opens the attract loop
#                  after a game taken into PICTURE's "-ranking" sibling, and
#                  the full-screen layouts' texts at 640x480 checked as
#                  layout_screens.sh does (pictures in PICTURE's folder's
#                  layout/)
set -u
shooter="$1"; fsdir="$2"; config="$3"; case="${4:-clean}"; xshot="${5:-}"; picture="${6:-}"
here="$(cd "$(dirname "$0")" && pwd)"
# The picture and the keys need a screen of their own: other program tests
# may have their windows, of the same name, on a shared display.
if [[ "$case" == *screen || "$case" == pc-guns || "$case" == warning-marker ]] && [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin/state"
cp "$shooter" "$work/bin/shooter"
if [ "$case" = missing-bank ]; then
  cp -r "$fsdir" "$work/fs"
  rm "$work/fs/bank/object_Item.bnk"
elif [ "$case" = fifo-data ]; then
  cp -r "$fsdir" "$work/fs"
  rm "$work/fs/gamepad.def"
  mkfifo "$work/fs/gamepad.def"   # no writer ever comes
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
  viewer-screen|sprite-screen)
    args=(-xga) ;;   # the viewers' windows and rows are laid out for 1024x768
esac

if [ "$case" = testmode-screen ]; then
  want=("=== \[\(TESTMODE\|4\)\]")   # the debug configuration names the mode, release numbers it
  loaded="${want[0]}"
elif [ "$case" = attract-logo-screen ] || [ "$case" = game-screen ] || [ "$case" = pc-guns ]; then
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
# The waits, keys and clicks go by the program's frames (drive.sh).
err="$work/err.txt"
window="Torvo(HARWICK)"
fail() { echo "$1"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
. "$here/drive.sh"
. "$here/sprite_play.sh"
case "$case" in
  attract-logo-screen|game-screen|pc-guns) warning_seen ;;   # the warning was shown once: the logos come first
  *) warning_unseen ;;   # a cabinet's first start
esac
# The play of a whole game is the second stage's, the shorter one.
[ "$case" != game-screen ] || { rm "$work/fs"; second_stage_tree "$fsdir" "$work/fs"; }
cd /
if [ "$case" = cabinet-records ]; then
  # The first start on a blank cabinet makes both files; then they are spoilt.
  "$work/bin/shooter" "${args[@]}" >"$work/out.txt" 2>"$err" &
  pid=$!
  await "${want[0]}"
  kill -TERM "$pid"
  wait "$pid"
  mv "$err" "$work/first.txt"
  head -c 262144 /dev/urandom >"$work/bin/state/sram.bin"
  truncate -s 1000 "$work/bin/state/eeprom.bin"
fi
launch=()
if [ "$case" = warning-marker ] && unshare --mount --propagation private true 2>/dev/null; then
  # The same process (unshare and bash exec it), with a /var/tmp of its own.
  launch=(unshare --mount --propagation private bash -c \
          'mount -t tmpfs tmpfs /var/tmp && : >/var/tmp/warning && touch -d @1000000000 /var/tmp/warning && exec "$0" "$@"')
fi
"${launch[@]}" "$work/bin/shooter" "${args[@]}" >"$work/out.txt" 2>"$err" &
pid=$!
for w in "${want[@]}" "$loaded"; do await "$w"; done
if [ "$case" = game-screen ]; then
  layouts="$(dirname "$picture")/layout"   # the full-screen layouts' pictures
  mkdir -p "$layouts"
  rm -f "$layouts"/title-640x480.bmp "$layouts"/ending-640x480-*.bmp
  frames 60
  key 5                                   # COIN 1: the loop goes to the title
  await "(KIT) stream afs:0:19 plays" 30  # the title's music
  after 60
  window_shot "$layouts/title-640x480.bmp" || fail "no picture of the title"
  key_pause=18
  for c in 2 3 4 5; do key 5; done   # one credit a press or more: a start and continues
  key_pause=0
  key 1                            # START 1
  await "=== \[2\]"
  await "GameMgr: stage start-up ./jp/stage2/startup.bribin"
  after 240   # the banks load and the fade opens; the route runs 3 s
  window_shot "$picture" || fail "no picture of the window"
  # The route runs to the stage's end; the total result, then the game over
  # (three seconds), taken a picture after another.
  await_continuing "TotalResultStart" 120
  after 48                                # its panels have come in
  for n in $(seq 10 31); do
    window_shot "$layouts/ending-640x480-$n.bmp" || fail "no picture of the ending"
    frames 12
  done
  await "GameMgr: play ends"
  await "=== \[1\]" - 2
  after 90   # the ranking opens the loop after a game over
  window_shot "${picture%.bmp}-ranking.bmp" || fail "no picture of the ranking"
elif [ "$case" = pc-guns ]; then
  frames 60
  key_pause=18
  for c in 1 2; do key 5; done   # the two credits of a start
  key_pause=0
  key 1
  await "=== \[2\]"
  await "GameMgr: stage start-up ./jp/stage1/startup.bribin"
  after 240   # the banks load and the fade opens
  xkey motion 320 100   # player 1 aims high in the middle
  key Left              # player 2 aims left of the middle
  key Left
  frames 10
  window_shot "$picture" || fail "no picture of the marks"
  xkey buttondown 320 100 1
  frames 70             # the trigger held: the machine gun fires (not the whole magazine)
  xkey buttonup 320 100 1
  frames 10
  window_shot "${picture%.bmp}-fired.bmp" || fail "no picture after the shots"
  xkey warp 700 240     # out of the window's right side
  frames 150            # the reload's time
  window_shot "${picture%.bmp}-out.bmp" || fail "no picture with the pointer out"
  xkey buttondown 639 240 1
  frames 40
  xkey buttonup 639 240 1
  frames 10
  window_shot "${picture%.bmp}-border.bmp" || fail "no picture after the trigger out there"
elif [ "$case" = warning-marker ]; then
  # The warning plays three seconds, its texts in the logos' font (the first
  # screen after power-on registers it), then its marker is made.
  await "=== \[1\]"
  frames 90
  window_shot "$picture" || fail "no picture of the warning"
  await "Advertise : made $SHOOTER_MARKER_DIR/warning" 30
  if [ ${#launch[@]} -gt 0 ]; then
    private="/proc/$pid/root/var/tmp"
    [ "$(ls -A "$private")" = warning ] && [ "$(stat -c %Y "$private/warning")" = 1000000000 ] ||
      fail "the program touched its /var/tmp: $(ls -l --time-style=+%s "$private")"
  else
    echo "no mount namespace here: /var/tmp is not watched"
  fi
elif [ "$case" = viewer-screen ] || [ "$case" = sprite-screen ]; then
  key_pause=15
  frames 30
  # The mode-select menu: the cursor down to the mode's row, then A (decide).
  if [ "$case" = viewer-screen ]; then mode=VIEWER_MODE; rows=6; else mode=SPRITEVIEWER_MODE; rows=7; fi
  for _ in $(seq "$rows"); do key Down; done
  key a
  await "=== \[$mode\]"
  after 30
  if [ "$case" = viewer-screen ]; then
    # A click the program's frames missed is clicked again: each lands in
    # the log ("Sel = ..." of the list clicked, "TEX:" of the model's texture).
    clicked() {   # clicked X Y LOG-LINE COUNT
      for _ in 1 2 3; do
        key click "$1" "$2"
        frames 30
        [ "$(grep -c -- "$3" "$err")" -ge "$4" ] && return 0
      done
      fail "no click seen at $1 $2"
    }
    clicked 52 664 "Sel = " 1   # object 0's window at (12, 632): its model row
    clicked 744 82 "TEX:" 1     # the browser at (704, 16): row 1, "figure.hqo"
    frames 60
  else
    sprite_play
    frames 60
  fi
  window_shot "$picture" || fail "no picture of the window"
elif [[ "$case" == *screen ]]; then
  # A few frames after the mode's log line; the text stays while the mode
  # does (the menu until a choice, the preload for a frame or more a bank).
  # The logo layout lasts two seconds from the mode's start.
  case "$case" in
    attract-screen) frames 90 ;;
    attract-logo-screen) frames 48 ;;
    *) frames 18 ;;
  esac
  if [ "$case" = menu-screen ]; then
    key Escape
    frames 18
  fi
  if [ "$case" = widget-screen ]; then
    key_pause=6
    for k in Escape Return Return Escape; do key $k; done
    frames 18
  fi
  window_shot "$picture" || fail "no picture of the window"
  if [ "$case" = widget-screen ]; then
    # F2 with the panel open hides it: the key goes to the panel alone, so
    # the cabinet's TEST (F2 otherwise) does not end the run.
    key F2
    frames 18
    window_shot "${picture%.bmp}-hidden.bmp" || fail "no picture of the window after F2"
  fi
  if [ "$case" = attract-logo-screen ] && grep -q "mov_adv_010_advertize.sfd plays" "$err"; then
    fail "the picture came after the logos"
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
  cabinet-records)
    state="$work/bin/state"
    unusable="cannot be used (it holds no record of this game: garbage, or blank); all three records go back to their defaults"
    for f in sram eeprom; do
      grep -qF "hbbsim: $state/$f.bin is missing (a first start, or it was deleted): a blank one is made" "$work/first.txt" ||
        { echo "first start: $f.bin not named missing"; fail=1; }
    done
    grep -qF "cfgm: $state/eeprom.bin: the settings record $unusable" "$work/first.txt" ||
      { echo "first start: the blank settings record not named"; fail=1; }
    has "hbbsim: $state/eeprom.bin is truncated: 1000 of 8192 bytes; the rest reads as zeros"
    has "cfgm: $state/eeprom.bin: the settings record $unusable"
    has "cfgm: $state/sram.bin: the bookkeeping record $unusable"
    has "cfgm: $state/sram.bin: the ranking record $unusable"
    count "cfgm: INITIALIZE CREDIT SETTING" 1 ;;
  fifo-settings)
    has "cannot read $work/bin/state/settings.txt: is not a regular file; every switch is off"
    has "Change Resolution[640,480]" ;;
  fifo-data)
    # A named pipe in place of the pad assign file is refused at once; the
    # start-up goes on without a pad mapping.
    has "/fs/gamepad.def' is not a readable file."
    count "PxPadServer: assign file" 0 ;;
  screen)
    # 640x480, 8-pixel cells. Debug: "== Mode Select ==" in rows 96-103, the
    # first modes from row 112 on, 16 apart, nothing above, between the title
    # and the first mode, or below the last but the credit manager's coin
    # and credit counts at the foot (rows 416-431). Release: the two preload
    # lines in 8 x 16 cells at rows 224 and 256.
    if [ "$config" = "release" ]; then
      bands=(0:224:0:0 224:240:200: 240:256:0:0 256:272:100: 272:480:0:0)
    else
      bands=(0:96:0:0 96:104:100: 104:112:0:0 112:120:50: 128:136:30: 144:152:20: 410:416:0:0 416:432:20: 432:480:0:0)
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
  widget-screen)
    # 640x480: the sample panel's colour swatch of (0.9, 0.3, 0.1) at x
    # 100-150, rows 266-340, and its "Close" button's grey face in rows
    # 355-375 from x 100; nothing of it right of x 440.
    # After F2 the swatch is gone.
    python3 - "$here/../support" "$picture" "${picture%.bmp}-hidden.bmp" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
import bmp24
def counter(path):
    rows = bmp24.rows(path)
    def count(colour, ys, xs):
        return sum(all(abs(c - v) < 24 for c, v in zip(rows[y][3 * x:3 * x + 3], colour[::-1]))
                   for y in ys for x in xs)
    return count
shown, hidden = counter(sys.argv[2]), counter(sys.argv[3])
swatch = shown((230, 77, 26), range(266, 340), range(100, 150))
face = shown((128, 128, 128), range(356, 375), range(100, 200))
after = hidden((230, 77, 26), range(266, 340), range(100, 150))
print('swatch pixels', swatch, 'button face pixels', face, 'swatch pixels after F2', after)
sys.exit(0 if swatch >= 3000 and face >= 1000 and after < 100 else 1)
PY
    ;;
  viewer-screen)
    python3 "$here/check_viewer.py" model "$picture" || fail=1 ;;
  sprite-screen)
    python3 "$here/check_viewer.py" sprite "$picture" || fail=1 ;;
  attract)
    # The attract task's movie manager took the promotional movie into slot
    # 0 and played it; the layouts before it were all found.
    count "Coundn't load zel" 0
    count "(KIT) movie ../fs/sfd/mov_adv_010_advertize.sfd plays" 1 ;;
  pc-guns)
    python3 - "$here/../support" "$picture" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
import bmp24
base = sys.argv[2][:-len('.bmp')]
def picture(name):
    rows = bmp24.rows(base + name + '.bmp')
    return lambda x, y: (rows[y][3 * x + 2], rows[y][3 * x + 1], rows[y][3 * x])
def count(px, test, xs, ys):
    return sum(1 for y in ys for x in xs if test(px(x, y)))
orange = lambda c: c == (255, 150, 0)   # player 1's crosshair
blue = lambda c: c == (60, 140, 255)    # player 2's mark
rounds = lambda c: c[0] > 200 and c[1] > 180 and c[2] < 80   # the yellow rounds column, bottom left
marks, fired, out, border = (picture(n) for n in ('', '-fired', '-out', '-border'))
cross = count(marks, orange, range(300, 341), range(80, 121))
cross_elsewhere = count(marks, orange, range(640), range(480)) - cross
mark2 = count(marks, blue, range(150, 300), range(215, 266))
full, spent, reloaded, after = (count(p, rounds, range(0, 100), range(300, 480)) for p in (marks, fired, out, border))
out_cross = count(out, orange, range(640), range(480)) + count(border, orange, range(640), range(480))
print('crosshair pixels %d at the pointer, %d elsewhere; player 2 mark pixels %d' % (cross, cross_elsewhere, mark2))
print('rounds column: %d at the start, %d after the shots, %d with the pointer out, %d after the trigger out there;'
      ' crosshair pixels out there %d' % (full, spent, reloaded, after, out_cross))
ok = cross >= 60 and cross_elsewhere == 0 and mark2 >= 40
ok = ok and 0 < spent < full and reloaded == full and after == full and out_cross == 0
sys.exit(0 if ok else 1)
PY
    ;;
  warning-marker)
    [ -f "$SHOOTER_MARKER_DIR/warning" ] || { echo "no marker in $SHOOTER_MARKER_DIR"; fail=1; }
    count "Advertise : made" 1
    # 640x480: white text on black in three lines ("WARNING" at y 120, the
    # two notices at 200 and 260), nothing between them.
    python3 "$here/check_capture.py" "$picture" 0:110:0:0 110:140:300: 140:190:0:0 190:220:600: 250:280:600: \
      290:480:0:0 || fail=1 ;;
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
  game-screen)
    # The mode changes in order: attract, game, the stage's end, the game
    # over, attract again.
    last=0
    for line in "=== \[1\]" "=== \[2\]" "GameMgr: stage start-up" "GameMgr: stage 1 begins" "TotalResultStart Player = 0" \
                "GameMgr: game over" "GameMgr: play ends"; do
      n=$(grep -n -m1 -- "$line" "$err" | cut -d: -f1)
      if [ -z "$n" ] || [ "$n" -lt "$last" ]; then echo "out of order or missing: $line"; fail=1; fi
      last=${n:-$last}
    done
    [ "$(grep -n "=== \[1\]" "$err" | tail -1 | cut -d: -f1)" -gt "$last" ] || { echo "no return to the attract loop"; fail=1; }
    # 640x480 on a black clear colour: the ground fills the lower half, the
    # scenery and the figures stand above it in many colours.
    python3 - "$picture" <<'PY' || fail=1
import struct, sys
data = open(sys.argv[1], 'rb').read()
off, = struct.unpack_from('<I', data, 10)
w, h = struct.unpack_from('<ii', data, 18)
stride = (w * 3 + 3) & ~3
def px(x, y):
    i = off + stride * (h - 1 - y) + 3 * x
    return data[i + 2], data[i + 1], data[i]
lower = sum(1 for y in range(300, 480, 2) for x in range(0, w, 2) if max(px(x, y)) > 16)
colours = {tuple(c >> 4 for c in px(x, y)) for y in range(0, h, 4) for x in range(0, w, 4)}
print('ground pixels (of %d sampled) %d, colours %d' % ((180 // 2) * (w // 2), lower, len(colours)))
# Player 1's gauges at the bottom left: the yellow ammunition column and
# the green life bar in its frame.
yellow = sum(1 for y in range(380, 440) for x in range(30, 60) if px(x, y)[0] > 200 and px(x, y)[1] > 180 and px(x, y)[2] < 80)
green = sum(1 for y in range(415, 445) for x in range(125, 245) if px(x, y)[1] > 160 and px(x, y)[0] < 100)
print('ammunition pixels %d, life pixels %d' % (yellow, green))
ok = lower >= 0.8 * (180 // 2) * (w // 2) and len(colours) >= 8 and yellow >= 200 and green >= 150
sys.exit(0 if ok else 1)
PY
    # The gauges' captions "RAGE" and "LIFE" in the play's caption font.
    python3 "$here/check_capture.py" "$picture" 338:358:40: 398:420:40: || fail=1
    # The ranking: its table of rows in white text over the backdrop.
    python3 "$here/check_capture.py" "${picture%.bmp}-ranking.bmp" 60:420:1500: || fail=1
    # Every text of the title, the result and the game over inside the
    # screen, whole, and clear of the others.
    python3 "$here/check_layouts.py" title "$layouts/title-640x480.bmp" || fail=1
    python3 "$here/check_layouts.py" ending "$layouts"/ending-640x480-*.bmp || fail=1
    ;;
  *) echo "unknown case $case"; fail=1 ;;
esac
[ $fail -eq 0 ] || cat "$work/out.txt" "$err"
exit $fail

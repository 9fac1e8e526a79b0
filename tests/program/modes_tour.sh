#!/usr/bin/env bash
# modes_tour.sh SHOOTER FS XSHOT OUTDIR PART [PRELOAD]: the debug program
# entered as a developer enters it, from its mode-select menu, in a
# directory of its own beside a copy of the sample tree (the collision
# editor writes its files back). PART:
#   rows-a  rows 0 to 9 of the menu, at 640x480: each chosen with the arrow
#           keys and decided, run for a few hundred frames with the presses
#           its screen invites (coins, START, TEST and SERVICE, the debug
#           menu's own entries of a viewer), then left as its screen tells:
#           START held for over two seconds, the debug menu's "Return_Menu"
#           where START begins a game, EXIT in the test mode
#   rows-b  rows 10 to 18 the same way (the sound and pad tests, the
#           collision editor, the sandbox modes)
#   tools   a play at 640x480: every tool of the debug menu opened, used and
#           closed (the sample widget panel, the particle emitter, the light
#           scattering panel, the light editor with its extra types stepped,
#           the lighting-file and enemy windows, the display switches of
#           "Debug" and "Env")
# A picture of each screen goes to OUTDIR (PART-NAME.bmp), checked for
# what that screen draws (check_modes.py). Fails on a stop (an assertion, a
# trap, a sanitizer report), a GL error, a mode not reached, a hang (no
# progress, drive.sh) or a picture without its drawing. PRELOAD (the
# sanitizer build's) is preloaded into the program.
set -u
shooter="$1"; fsdir="$2"; xshot="$3"; outdir="$4"; part="$5"; preload="${6:-}"
here="$(cd "$(dirname "$0")" && pwd)"
# Its own screen: other program tests have windows of the same name.
if [ -z "${MODES_TOUR_OWN_SCREEN:-}" ]; then
  MODES_TOUR_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin/state" "$work/fs" "$outdir"
cp "$shooter" "$work/bin/shooter"
for entry in "$fsdir"/*; do ln -s "$entry" "$work/fs/"; done
rm "$work/fs/ccd"
cp -r "$fsdir/ccd" "$work/fs/ccd"
rm -f "$outdir/$part"-*.bmp
err="$work/err.txt"
window="Torvo(HARWICK)"
# The logs are kept beside the pictures (PART-log.txt, PART-out.txt).
keep_logs() { cp "$err" "$outdir/$part-log.txt"; cp "$work/out.txt" "$outdir/$part-out.txt"; }
fail() {
  echo "$part: $1"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  keep_logs
  grep -v '^frame [0-9]*$' "$err" | tail -n 40
  tail -n 20 "$work/out.txt"
  exit 1
}
. "$here/drive.sh"
. "$here/sprite_play.sh"
warning_seen   # the attract loop opens on its logos
key_pause=4

size=-vga rest_x=630 rest_y=470
# The pointer rests in the screen's corner, clear of every menu and panel.
rest_pointer() { xkey motion "$rest_x" "$rest_y"; frames 2; }
cd /
if [ -n "$preload" ]; then
  LD_PRELOAD="$preload" "$work/bin/shooter" "$size" >"$work/out.txt" 2>"$err" &
else
  "$work/bin/shooter" "$size" >"$work/out.txt" 2>"$err" &
fi
pid=$!
await "entry : object_RPG" 120   # the last bank of the power-on: the menu is up
after 30
rest_pointer

names=(JVS_CON ADVER GAME "" TESTMODE PRELOAD VIEWER_MODE SPRITEVIEWER_MODE SOFDECVIEWER_MODE ZELOVIEWER_MODE
       DEVSNDTEST DEVPADTEST CHARACOLLISION_EDIT USER_GRALLO_MODE USER_HESKET_MODE USER_FENWITH_MODE
       USER_DULMAR_MODE USER_QTVL_MODE USER_JORVAN_MODE)
count() { grep -c -- "$1" "$err" || true; }   # a count of 0 is no failure
# The program is still there and has stopped at nothing.
healthy() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended in $1"
  if grep -q -e "glerr" -e "ASSERT!" -e "Assertion" -e "PxErrorTrap" -e "ERROR: AddressSanitizer" \
             -e "runtime error:" "$err" "$work/out.txt"; then
    fail "a stop or a GL error in $1"
  fi
}
# shot NAME [REGION...]: the window's picture, checked for drawn pixels
# (check_modes.py: the whole picture, or each region x0:y0:x1:y1:min).
shot() {
  local name="$1" file="$outdir/$part-$1.bmp"
  shift
  window_shot "$file" || fail "no picture of $name"
  python3 "$here/check_modes.py" "$file" "$@" || fail "the picture of $name lacks its drawing"
}
# The debug menu: Escape opens and closes it; a (decide) enters an entry,
# b leaves a sub-menu. It opens where it was left, or where a mode's own
# menu put it: menu_home opens it on its root's first row with nothing
# entered (the pointer over that row leaves what was entered, b what the
# row held), the pointer then put back in the screen's corner.
menu() { for k in "$@"; do key "$k"; done; }
menu_home() {
  key Escape
  xkey motion 40 27
  frames 2
  key b
  rest_pointer
}
downs() { local i; for ((i = 0; i < $1; ++i)); do key Down; done; }
# pick NAME: the cursor moved down its level of the open menu onto the item
# NAME, found by the name the program logs (drive.sh), then decided: the
# rows change with the tasks that add them.
pick() {
  local i last
  for ((i = 0; i < 60; ++i)); do
    last=$(grep -a "debug menu cursor: " "$err" | tail -n 1)
    if [ "${last#*debug menu cursor: }" = "$1" ]; then key a; return 0; fi
    key Down
  done
  fail "no item $1 in the debug menu"
}

# choose ROW: the menu's cursor from row 0 down to ROW, decided; waits for
# the mode's line.
choose() {
  local row="$1" name="${names[$1]}" have
  have=$(count "=== \[$name\]")
  downs "$row"
  key a
  await "=== \[$name\]" 60 $((have + 1))
  healthy "${name:-row 3}"
}
# The ways back to the menu; each waits for the menu's line, which names the
# mode it left.
leave_by_start() {   # START (Return) held for over two seconds
  local have
  have=$(count "=== \[")
  xkey keydown Return
  frames 140
  xkey keyup Return
  await "=== \[" 30 $((have + 1))
  after 10
}
leave_by_menu() {   # the debug menu's Debug|Return_Menu (its first entry), then the menu closed
  local have
  have=$(count "=== \[")
  menu_home
  menu Down a a
  await "=== \[" 30 $((have + 1))
  menu Escape
  after 10
}

# ---- the rows ---------------------------------------------------------------

# While the debug menu is open its keys are its own: the mode-select
# cursor stays on row 0 meanwhile.
open_close_menu() { menu Escape Down Down Escape; }

row_0() {   # the power-on phases again, then the preload and the attract loop
  await "=== \[PRELOAD\]" 120 1
  await "=== \[ADVER\]" 120 1
  after 150
  shot attract-after-connect
  leave_by_menu
}
row_1() {   # the attract loop; START begins a play (free play in the debug configuration)
  after 200
  shot attract
  key_until "=== \[GAME\]" 10 Return   # pad START: player 2 (the debug configuration's guns are the mouse and the pad)
  await "GameMgr: play begins" 10
  after 60
  leave_by_start
  await "GameMgr: play ends" 10
}
row_2() {   # START chooses the start-up script; the stage runs
  after 30
  key_until "GameMgr: stage start-up" 10 1
  after 240
  shot play 0:0:640:480:150000
  leave_by_start
  await "GameMgr: play ends" 10
}
row_3() {   # reserved: no mode runs; the debug menu draws over the empty screen
  after 60
  menu_home
  shot empty-row-menu 16:12:160:40:500
  menu Escape
  leave_by_start
}
row_4() {   # the test mode: SERVICE steps, TEST decides; both held leave a test screen; EXIT
  after 30
  key F3          # from EXIT to INPUT TEST
  key F2
  after 30
  shot input-test 0:20:640:460:2000
  xkey keydown F3
  xkey keydown F2
  frames 8
  xkey keyup F2
  xkey keyup F3
  frames 10
  local have
  have=$(count "=== \[")
  for _ in 1 2 3 4 5 6; do key F3; done   # down to EXIT
  shot testmode-exit 0:20:640:460:2000
  key F2
  await "=== \[" 30 $((have + 1))
  healthy "the test mode's EXIT"
  after 10
}
row_5() {   # the preload, then the attract loop
  await "=== \[ADVER\]" 120 $(($(count "=== \[ADVER\]") + 1))
  after 120
  shot attract-after-preload
  leave_by_menu
}
row_6() {   # the model viewer: its grid; the debug menu's "Viewer" entries
  after 60
  shot viewer 0:0:640:480:10000
  menu_home
  pick Viewer
  shot viewer-menu 16:12:300:300:1500
  menu Escape
  leave_by_start
}
row_7() {   # the sprite viewer: the sample sprite's three files chosen and played
  after 30
  sprite_play
  after 60
  shot sprite 0:0:640:480:2000
  leave_by_start
}
row_8() {   # the movie viewer: its first file played from "SofdecPlay|Load"
  after 30
  local have
  have=$(count "(KIT) movie ")
  menu_home
  pick SofdecPlay
  pick Load
  menu a   # its first file
  await "(KIT) movie " 10 $((have + 1))
  menu Escape
  after 60
  shot movie 0:0:640:480:20000
  leave_by_start
}
row_9() {   # the heads-up display viewer: its first screen from "zelo_viewer"
  after 30
  menu_home
  pick zelo_viewer
  menu a   # its first screen: the stage result
  menu Escape
  # The two panels slide in from the sides (some 30 frames), then print
  # their figures in the play's caption font; player 2's whole, left of x 600.
  frames 40
  shot hud-screen 100:70:286:180:200::FFFFFF 410:70:596:180:200::FFFFFF 392:68:600:257:30000::101C38 \
    600:0:640:480:0:0:101C38
  leave_by_start
}
row_10() {   # the sound test: a name onto the first track, PLAY, STOP
  after 30
  local have
  have=$(count "(KIT) stream ")
  key click 80 131    # SND_BGM_03_ADX
  key click 450 131   # the first track's PLAY
  await "(KIT) stream " 10 $((have + 1))
  after 30
  shot sound-test 0:80:640:480:30000
  key click 500 131   # STOP
  leave_by_start
}
row_11() {   # the pad test: keys shown ON; a click turns the page
  after 30
  xkey keydown a
  frames 10
  shot pad-test 0:0:640:400:5000
  xkey keyup a
  key click 320 240
  after 10
  shot pad-test-page2 0:0:640:400:1000
  leave_by_start
}
row_12() {   # the collision editor: R2 to the collision item, an entry on, START writes the file
  after 120   # the tank's banks load
  menu t Right Down Right   # T (R2) the collision item; entry 1; its node row; the next node
  key Return
  frames 10
  grep -q "write gun_l.ccd ..." "$err" || fail "START wrote no file"
  cmp -s "$fsdir/ccd/gun_l.ccd" "$work/fs/ccd/gun_l.ccd" && fail "START wrote gun_l.ccd unchanged"
  # Its panel at (20, 250) (the view is the camera controller's as it
  # stands: the editor places no camera).
  shot collision-editor 10:244:300:300:600
  leave_by_start
}
row_13() { after 120; menu_home; shot grallo-menu 16:12:160:40:500; menu Escape; leave_by_start; }
row_14() { after 120; menu_home; shot hesket-menu 16:12:160:40:500; menu Escape; leave_by_start; }
row_15() {   # the fine-shot test: releases in player 1's bands
  after 30
  local x
  for x in 100 250 420 600; do key click "$x" 240; done
  shot fine-shot 0:0:640:480:500
  leave_by_start
}
row_16() {   # the stage runtime test: the route's three scripts run (it draws nothing)
  await "FileName = test/final.bribin" 20
  after 10
  menu_home
  shot dulmar-menu 16:12:160:40:500
  menu Escape
  leave_by_start
}
row_17() {   # the ranking test: an iteration a frame, the table put back each time
  after 120
  grep -q "testcode : 1P = " "$err" || fail "no ranking iteration"
  if grep -q -e "testcode : rank" -e "testcode : entry" "$err"; then fail "a ranking check failed"; fi
  menu_home
  shot qtvl-menu 16:12:160:40:500
  menu Escape
  leave_by_start
}
row_18() { after 60; shot jorvan 8:8:200:20:100; leave_by_start; }

# ---- the tools of a play ------------------------------------------------------

tools() {
  choose 2
  after 30
  key_until "GameMgr: stage start-up" 10 1
  after 120
  shot play 0:0:640:480:150000
  # The debug menu and the panels take a key a frame: all of it before the
  # end of the first stage (its 7,500 frames).
  key_hold=2 key_pause=1
  # LightScattering|Open UiCtrl: its panel has the
  # keyboard (Escape still reaches the debug menu); F3 its next page, F4
  # back, F2 hides and shows it. Its "Finish" stands at row 22 (y 594),
  # below 480 rows: the panel ends when the next panel takes its place.
  menu_home
  pick LightScattering
  pick "Open UiCtrl"
  menu Escape
  frames 10
  shot light-scattering 40:80:360:480:5000::808080   # its grey label boxes
  key F3
  frames 4
  shot light-scattering-time 40:80:360:480:3000::808080
  key F4
  key F2
  frames 4
  shot light-scattering-hidden 40:80:360:480:0:2000:808080
  key F2
  healthy "the light scattering panel"
  # Widget|Sample Panel, with the pointer (the keyboard is the panel's): it
  # takes the place of the scattering panel; F2 hides and shows it; its
  # "Close" ends it.
  key Escape
  key click 40 27    # Widget
  key click 200 27   # Sample Panel
  rest_pointer
  key Escape
  frames 10
  shot sample-panel 100:266:150:340:3000::E64D1A   # its colour swatch
  key F2
  frames 4
  shot sample-panel-hidden 100:266:150:340:0:100:E64D1A 0:0:640:480:150000
  key F2
  frames 4
  key click 150 365   # Close
  frames 10
  shot sample-panel-closed 100:266:150:340:0:100:E64D1A 0:0:640:480:150000
  healthy "the sample panel"
  # Window|Light Editor, Light File, Enemy Editor: each opened, its first
  # switch clicked, closed with its "X" (cell 29 of its third row).
  menu_home
  pick Window
  pick "Light Editor"
  menu Escape   # at (376, 0): the place above the screen kept on it
  frames 10
  shot light-editor 376:0:624:260:3000::FFFFFF   # its white captions
  # BG slot 0's extra type by its [<] and [>]: up to CAMAROUND, then down to
  # AROUND and up again after a varying number of frames (AROUND meets the
  # packed angles CAMAROUND leaves), and back to NORMAL.
  for i in 1 2 3 4 5 6; do key click 605 427; done
  for wait in 56 9 13 17 21 25 29 33; do
    frames "$wait"
    key click 460 427
    frames 4
    healthy "the light editor's AROUND after CAMAROUND"
    key click 605 427
  done
  for i in 1 2 3 4 5 6; do key click 460 427; done
  key click 400 20   # [SET DEBUG]
  # Dragged by its top row 100 to the left and down.
  xkey motion 450 4
  frames 2
  xkey buttondown 450 4 1
  frames 2
  xkey motion 350 104
  frames 4
  xkey buttonup 350 104 1
  rest_pointer
  shot light-editor-moved 276:100:524:360:3000::FFFFFF 524:0:640:100:0:100:FFFFFF
  key click 512 120   # X
  menu Escape
  pick "Light File"
  menu Escape   # at (376, 0)
  frames 10
  shot light-file 376:0:624:260:2000::FFFFFF
  key click 612 20
  menu Escape
  pick "Enemy Editor"
  menu Escape   # at (376, 260)
  frames 10
  shot enemy-editor 368:252:632:468:300::000080   # its frame
  key click 612 280
  frames 10
  healthy "the editor windows"
  # TintForge|Spawner: on, its panel at the right; off again from the menu.
  menu_home
  pick TintForge
  pick Spawner
  menu Escape
  frames 10
  shot spawner 408:150:632:470:10000::404040   # its lighter rows (the play's dark floor is near the darker ones)
  menu Escape a Escape
  frames 10
  shot spawner-off 408:150:632:470:0:5000:404040
  healthy "the particle emitter"
  # Debug's display switches and Env's pass displays, each on (a picture)
  # and off again, the cursor left on it between.
  local item at=0
  menu_home
  menu Down a Escape
  local shown regions
  for item in 3 11 12 14; do   # Cpu Meter, Object Count Disp, Bank Info (their texts), Performance
    menu Escape
    downs $((item - at))
    at=$item
    menu a Escape
    frames 10
    case $item in
      3) shown=600:0:640:10:20::FFFFFF ;;   # its count at the top right (the bars' colours follow the load)
      11) shown=0:390:250:450:300::FFFFFF ;;
      12) shown=0:0:640:480:2000::FFFFFF ;;
      # Its table of times at the top right, moved left as far as its
      # longest line needs to end inside; the frame's times at the foot.
      *) shown="590:0:640:170:300::FFFFFF 90:0:200:170:100::FFFFFF 48:446:220:480:100::FFFFFF" ;;
    esac
    read -r -a regions <<<"$shown"
    shot "debug-$item" "${regions[@]}"
    menu Escape a Escape
    healthy "Debug entry $item"
  done
  at=0
  menu_home
  menu Down Down a Escape
  for item in 1 5 6 7; do   # DispNode, QmkTexCheck, RenderTime (its table), Measure
    menu Escape
    downs $((item - at))
    at=$item
    menu a Escape
    frames 10
    shown=0:0:640:480:150000
    [ $item -ne 6 ] || shown=0:0:640:480:2000::FFFFFF
    shot "env-$item" "$shown"
    menu Escape a Escape
    healthy "Env entry $item"
  done
  # Every picture came from the stage, before its end's result screens.
  grep -q "TotalResultStart" "$err" && fail "the stage ended before the tools were through"
  key_hold=6 key_pause=4
  leave_by_start
  await "GameMgr: play ends" 10
}

case "$part" in
  rows-a)
    open_close_menu
    for row in 0 1 2 3 4 5 6 7 8 9; do choose "$row"; "row_$row"; healthy "leaving row $row"; done ;;
  rows-b)
    for row in 10 11 12 13 14 15 16 17 18; do choose "$row"; "row_$row"; healthy "leaving row $row"; done ;;
  tools) tools ;;
  *) fail "unknown part $part" ;;
esac
healthy "the menu at the end"
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
if grep -q -e "ERROR: AddressSanitizer" -e "ERROR: LeakSanitizer" -e "runtime error:" "$err" "$work/out.txt"; then
  fail "a sanitizer report at the end"
fi
keep_logs
echo "$part: every step passed"
exit 0

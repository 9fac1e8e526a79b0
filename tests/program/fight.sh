# Sourced by run_game.sh and record_game.sh: the fight at the stage's second
# location set, played as at the cabinet, by the program's frames (the
# functions of drive.sh). Needs: fail, pid and err of the sourcing script.
# The camera holds still while the waves stand at fixed places; player 1
# fires at each place of the wave round after round (reloading with the
# right button every sixth shot), player 2 at the middle. The places are the
# objects' screen positions from the camera at (0, 3, 0), 514.7 pixels a
# unit at distance one: the soldiers' middles (the figures eighteen units
# tall) 40 ahead at x -12, 0 and 12, the rocket soldiers' at -9 and 9; the
# item box (and its item) at x -3.5, 12 ahead; the rider on the jeep 30
# ahead (shot first: a beaten jeep takes it along); the tank; the helicopter
# and its gun up on the left; the missile up on the right; the boss's chest
# in the middle (only its head and chest are hit).
fire_until() {   # LINE FRAMES X,Y...: past the frames the fire stops (the checks tell the misses)
  # fire_hold: the frames a click is held (the key_hold of drive.sh unless set).
  local line="$1" until n=0 key_hold="${fire_hold:-$key_hold}"
  _drive_read
  until=$((_frame + $2))
  shift 2
  until grep -q -- "$line" "$err"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before: $line"
    _drive_read
    [ "$_frame" -lt $until ] || return 0
    for spot in "$@"; do
      key click "${spot%,*}" "${spot#*,}"
      n=$((n + 1))
      [ $((n % 6)) -ne 0 ] || key rclick 320 240
    done
  done
}
fight_second_location() {   # [COMMAND..]: run once the first wave stands and is fired at
  await "Reserve Object Awake : ID = 40"
  key x
  key click 166 190
  frames 24
  [ $# -eq 0 ] || "$@"
  fire_until "Reserve Object Awake : ID = 50" 1800 166,190 320,190 474,190 167,349
  key x
  fire_hold=2 fire_until "Object Beaten : ID = 53" 1200 320,160 204,190 436,190
  fire_hold=2 fire_until "Reserve Object Awake : ID = 60" 1800 204,190 436,190 320,281
  key x
  fire_until "Reserve Object Awake : ID = 70" 1800 320,279 178,152 184,127 498,184
  key x
  # The rocket soldiers and the boss stand only so long: clicks held 2 frames
  # (every press counts however short) get enough shots in on a slow machine.
  fire_hold=2 fire_until "TotalResultStart Player = 2" 1800 320,95 320,125
}

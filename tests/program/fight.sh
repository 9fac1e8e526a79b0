# Sourced by run_game.sh and record_game.sh: the fights of the first
# stage's second location set and of the second stage, played as at the
# cabinet, by the program's frames and its aim lines (the functions of
# drive.sh). Needs: fail, pid and err of the sourcing script.
# The camera holds still while the waves stand; player 1 fires at each
# object of the wave, and at those of earlier waves still standing, where
# the program's last aim line says a shot hits it (the objects move: they
# crouch, turn and fall), round after round, reloading with the right
# button every sixth shot; player 2 fires at the middle. IDs: the riflemen
# 40 and 42, the grenadier 41, the item box 43 (its item is shot where the
# box stood, x -3.5 and 12 ahead: 167,349); the rocket soldiers 50 and 51,
# the jeep 52 and its rider 53; the tank 60, the helicopter 62 and its gun
# 63, the missile 64, the riflemen 65 and 66; the flame boss 70 and his
# guards 71 and 72. The second stage's: 1 to 11.
fire_until() {   # LINE FRAMES TARGET...: past the frames the fire stops (the checks tell the misses)
  # A TARGET is an object ID, shot where the aim line puts it (none while
  # it is not there), or a fixed X,Y.
  local line="$1" until n=0 target x y fired
  _drive_read
  until=$((_frame + $2))
  shift 2
  until grep -q -- "$line" "$err"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before: $line"
    _drive_read
    [ "$_frame" -lt $until ] || return 0
    fired=0
    for target in "$@"; do
      if [[ $target == *,* ]]; then
        x="${target%,*}" y="${target#*,}"
      elif [[ $_aims =~ \ $target:([0-9]+),([0-9]+) ]]; then
        x="${BASH_REMATCH[1]}" y="${BASH_REMATCH[2]}"
      else
        continue
      fi
      key click "$x" "$y"
      fired=1
      n=$((n + 1))
      [ $((n % 6)) -ne 0 ] || key rclick 320 240
      _drive_read
    done
    [ $fired -eq 1 ] || frames 2
  done
}
fight_second_location() {   # [COMMAND..]: run once the first wave stands and is fired at
  await "Reserve Object Awake : ID = 40"
  after 6
  key x
  key click 166 190
  frames 24
  [ $# -eq 0 ] || "$@"
  # The box and its item first, until the item is taken (a check of the
  # test), then the soldiers.
  fire_until "Item Collected" 600 43 167,349
  fire_until "Reserve Object Awake : ID = 50" 1800 40 41 42 43 167,349
  key x
  fire_until "Reserve Object Awake : ID = 60" 1800 53 52 50 51 40 41 42
  key x
  fire_until "Reserve Object Awake : ID = 70" 1800 60 62 63 64 65 66 53 52 50 51 40 41 42
  key x
  fire_until "ResultStart Player = " 1800 70 71 72 60 62 63 64 65 66 53 52 50 51 40 41 42
}
fight_second_stage() {   # [COMMAND..]: run as the first riflemen walk in; to the total result
  local hits
  await "GameMgr: stage 1 begins"
  hits=$(grep -c "Player 0 damaged" "$err" || true)   # a count of 0 is no failure
  after 100
  [ $# -eq 0 ] || "$@"
  # Player 1 holds its fire until the second stage's soldiers hit it (no
  # attack of the first stage outlives it), then fights.
  await "Player 0 damaged" 40 $((hits + 1))
  key x
  fire_until "TotalResultStart Player = " 3000 1 2 3 4 5 6 7 8 9 10 11
}

# Sourced by the whole-program tests that play the sample sprite in the
# sprite viewer (debug configuration): sprite_play chooses its three files
# ("badge.csc", ".csa", ".ddm") from the debug menu's file group of the
# sample tree's "viewer/sprite" and plays them, all with keys; the menu
# closed at the end. Needs drive.sh's helpers, fsdir (the sample tree) and
# fail.

# The file menu lists a directory in its listing order: "..", the
# directories and the sprite files, each a row of its group.
sprite_menu_rows() {
  ls -f "$fsdir/viewer$1" | while IFS= read -r n; do
    [ "$n" = . ] && continue
    if [ "$n" = .. ] || [ -d "$fsdir/viewer$1/$n" ]; then echo "$n"
    else case "$n" in *.csc|*.csa|*.hvm|*.hvr|*.ddm) echo "$n" ;; esac; fi
  done
}
_sprite_cur=0
_sprite_pick() {   # the cursor to the row of $2 in the rows $1, then Return
  local target
  target=$(printf '%s\n' "$1" | grep -nx -- "$2" | cut -d: -f1)
  [ -n "$target" ] || fail "no row $2"
  target=$((target - 1))
  while [ $_sprite_cur -lt $target ]; do key Down; _sprite_cur=$((_sprite_cur + 1)); done
  while [ $_sprite_cur -gt $target ]; do key Up; _sprite_cur=$((_sprite_cur - 1)); done
  key Return
}
sprite_play() {
  local top f
  _sprite_cur=0
  key Escape   # the debug menu opens on the file group of "/viewer"
  _sprite_pick "$(sprite_menu_rows "")" sprite
  await "Delete=Select File|File\[:viewer\]"   # the next frame drops the left group
  after 6
  _sprite_cur=0
  top="$(sprite_menu_rows /sprite)"
  for f in badge.csc badge.csa badge.ddm; do _sprite_pick "$top" "$f"; done
  key BackSpace   # the menu closes; opened again, it stands on "Select File"'s file group (row 1)
  key Escape
  _sprite_cur=1
  _sprite_pick "$(printf 'Play selected file\nFile\n')" "Play selected file"
  key Escape
}

#!/usr/bin/env bash
# check_cli.sh BINDIR: every tool answers --help with its usage (status 0),
# refuses a missing argument or an unknown option with its usage on standard
# error (status 2), and never takes an option for a file name.
set -u
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
# tool | arguments | status | text the output must hold (standard output for
# status 0, standard error otherwise)
while IFS='|' read -r tool args status text; do
  [ -n "$tool" ] || continue
  # shellcheck disable=SC2086
  "$bin/$tool" $args >out.txt 2>err.txt
  got=$?
  where=err.txt
  [ "$status" -eq 0 ] && where=out.txt
  if [ "$got" -ne "$status" ]; then echo "$tool $args: status $got, not $status"; fail=1; fi
  grep -qF -- "$text" "$where" || { echo "$tool $args: no \"$text\" in ${where%.txt}"; cat out.txt err.txt; fail=1; }
  leftover=$(ls -A | grep -v -x -e out.txt -e err.txt)
  [ -z "$leftover" ] || { echo "$tool $args: wrote $leftover"; rm -rf -- $leftover; fail=1; }
done <<'CASES'
shooter_mkfs|--help|0|usage: shooter_mkfs DIRECTORY
shooter_mkfs||2|usage: shooter_mkfs DIRECTORY
shooter_mkfs|--bogus|2|unknown option --bogus
shooter_mkfs|a b|2|usage: shooter_mkfs
briasm|--help|0|push local|object|global
briasm||2|usage: briasm SOURCE -o OUTPUT
briasm|--bogus -o x|2|unknown option --bogus
briasm|in.bra -o|2|-o needs a file name
briasm|a.bra b.bra -o x|2|one source only
brirun|--help|0|usage: brirun
brirun||2|usage: brirun
brirun|--bogus|2|unknown option --bogus
brirun|--frames ten f.bribin|2|a number must follow --frames
brirun|--frames -1 f.bribin|2|a number must follow --frames
kitarchive|--help|0|usage: kitarchive OUT FILE...
kitarchive|out|2|usage: kitarchive
kitarchive|--bogus a|2|unknown option --bogus
gamepaddef|--help|0|usage: gamepaddef [OUTPUT]
gamepaddef|--bogus|2|unknown option --bogus
gamepaddef|a b|2|usage: gamepaddef
adtwrite|--help|0|usage: adtwrite SOURCE -o OUT.adt
adtwrite||2|usage: adtwrite
adtwrite|--bogus|2|unknown option --bogus
adtwrite|a.txt -o|2|-o needs a file name
adtwrite|a.txt b.txt -o x|2|one source only
swngwrite|--help|0|usage: swngwrite SOURCE -o OUT.swng
swngwrite|a.txt|2|usage: swngwrite
swngwrite|--bogus a.txt -o x|2|unknown option --bogus
awdwrite|--help|0|usage: awdwrite SOURCE -o OUT.awd
awdwrite|a.txt|2|usage: awdwrite
awdwrite|--bogus a.txt -o x|2|unknown option --bogus
olvwrite|--help|0|usage: olvwrite SOURCE -o OUT.olvbin
olvwrite|--bogus a.olv -o x|2|unknown option --bogus
rcfwrite|--help|0|usage: rcfwrite SOURCE -o OUT.rcf
plcfgwrite|--help|0|usage: plcfgwrite player|item|result OUT
plcfgwrite|player|2|usage: plcfgwrite
plcfgwrite|--bogus player x|2|unknown option --bogus
plcfgwrite|weapon x|2|unknown kind weapon
rcfwrite|a.txt|2|usage: rcfwrite
tpcwrite|--help|0|usage: tpcwrite DIR
tpcwrite||2|usage: tpcwrite DIR
tpcwrite|--bogus|2|unknown option --bogus
tpcwrite|a b|2|one directory only
stageplay|--help|0|usage: stageplay
stageplay|--effect|2|--effect needs an effect name
stageplay|--effect EF_X|2|--effect draws: it needs --gl
stageplay|--bogus|2|unknown option --bogus
stageplay|--frames ten|2|a number must follow --frames
stageplay|--shot -1|2|a number must follow --shot
stageplay|--recoil x|2|a number must follow --recoil
stageplay|--gl|2|--gl needs a file name
stageplay|a.bribin b.bribin|2|one start-up script only
stageplay|../x.bribin|2|the start-up script must be a name under DIR/kalvret/
stageplay|--area ten|2|a number must follow --area
litwrite|--help|0|usage: litwrite DIR [OLVID]
litwrite||2|usage: litwrite
litwrite|--bogus|2|unknown option --bogus
litwrite|dir 1x|2|the area id must be 0..99999
CASES
exit $fail

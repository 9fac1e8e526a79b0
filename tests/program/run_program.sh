#!/usr/bin/env bash
# run_program.sh SHOOTER FS CONFIG: runs a copy of the program beside the
# sample tree in a scratch directory (its own cabinet state), waits for the
# modes the start-up must reach, ends it with SIGTERM and checks the log.
set -u
shooter="$1"; fsdir="$2"; config="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cp "$shooter" "$work/bin/shooter"
ln -s "$fsdir" "$work/fs"
cd "$work/bin"

if [ "$config" = "release" ]; then
  want=("=== \[5\]" "=== \[1\]")
else
  want=("=== \[JVS_CON\]")
fi

./shooter -vga >log.txt 2>&1 &
pid=$!
deadline=$((SECONDS + 90))
for w in "${want[@]}"; do
  until grep -q "$w" log.txt; do
    if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      echo "did not reach: $w"; cat log.txt; kill -TERM "$pid" 2>/dev/null; exit 1
    fi
    sleep 0.2
  done
done
kill -TERM "$pid"
wait "$pid"
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
# The start-up and shutdown lines, in order.
order=("MyApp::Initialize()" "qn: texture parameter 0x8DEC" "InitDeviceObjects")
# The arcade server reports the board only in the debug configuration.
[ "$config" = "release" ] || order+=("ArcadeInit: 1 JVS node(s) found.")
order+=("${want[@]}" "MyApp::Finalize()")
last=0
for line in "${order[@]}"; do
  n=$(grep -n -m1 "$line" log.txt | cut -d: -f1)
  if [ -z "$n" ] || [ "$n" -lt "$last" ]; then echo "out of order or missing: $line"; fail=1; fi
  last=${n:-$last}
done
# The graphics library's capability table, and no GL error on the way.
grep -q "qn: texture image units [0-9]*, coordinate units [0-9]*" log.txt || { echo "no capability table"; fail=1; }
if grep -q "glerr" log.txt; then echo "a GL error"; fail=1; fi
[ -f state/sram.bin ] && [ "$(stat -c %s state/sram.bin)" -eq 262144 ] || { echo "no 256 KiB SRAM file"; fail=1; }
[ $fail -eq 0 ] || cat log.txt
exit $fail

#!/bin/sh
# olvplay over the sample stage: the expected route events, and the last
# line is the final script's "Script End".
#   check_sample.sh OLVPLAY FS_DIR
set -eu
out="$("$1" --frames 600 --fs "$2" kalvret/sample_1_0_1.olvbin)"
fail() { echo "check_sample: $1"; echo "$out" | tail -n 5; exit 1; }
echo "$out" | tail -n 1 | grep -q ')Script End$' || fail "does not end with Script End"
echo "$out" | grep -q '^frame 22 route 0 .* shake yaw 0.00000 pitch 0.00000' || fail "no yaw shake at frame 22"
echo "$out" | grep -q '^frame 32 route 0 .* shake' && fail "yaw shake runs past 10 frames"
echo "$out" | grep -q '^frame 31 route 0 .* shake yaw' || fail "yaw shake ends early"
echo "$out" | grep -q '^frame 200 route 0 ' || fail "route 0 at frame 200"
echo "$out" | grep -q '^frame 201 route 1 key dist 40.200 ' || fail "no change-over to route 1 at frame 201"
echo "$out" | grep -q 'Task ID = 6 FileName = sample/branch.bribin' || fail "the frame-201 script of route 1 did not start"
echo "$out" | grep 'Task ID' | grep -q 'never' && fail "a script behind the change-over started"
echo "$out" | grep -q 'Task ID = 10 FileName = sample/obj_pos.bribin' || fail "no position script"
echo "$out" | grep -q '^frame 100 .* obj 2 state 2 dist 15.000 floor 2.000 attr 3' || fail "object 2 not on the platform"
echo "$out" | grep -q '^aim p1 ' || fail "no aim points"
# Too few frames leave the route running: exit status 1 and a closing note.
if short="$("$1" --frames 100 --fs "$2" kalvret/sample_1_0_1.olvbin)"; then fail "100 frames reported the end"; fi
echo "$short" | tail -n 1 | grep -q '^olvplay: still running after 100 frames$' || fail "no note after 100 frames"
exit 0

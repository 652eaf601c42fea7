#!/bin/sh
# SPDX-License-Identifier: MIT
# The display goes away under the running program:
#
#   display-gone.sh PROGRAM SIGNAL
#
# starts PROGRAM on a private X server, waits for its window, ends the server
# with SIGNAL (TERM: an orderly shutdown, KILL: a crash) and expects the
# program to end within ten seconds with exit code 1 and one line on stderr.
set -u
program=$1
signal=$2

work=$(mktemp -d)
server=""
client=""
number=""
cleanup() {
    [ -n "$client" ] && kill -KILL "$client" 2>/dev/null
    [ -n "$server" ] && kill -KILL "$server" 2>/dev/null
    # A server that was killed leaves its lock and socket behind; two servers that
    # start at once can then both take the stale number. This one's are removed,
    # while the lock still names it (a later server of that number has its own).
    if [ -n "$server" ] && [ -n "$number" ]; then
        wait "$server" 2>/dev/null
        if [ "$(tr -d ' \n' <"/tmp/.X$number-lock" 2>/dev/null)" = "$server" ]; then
            rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
        fi
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$work/xvfb.log" ] && sed 's/^/  Xvfb: /' "$work/xvfb.log"
    exit 1
}

# -displayfd picks a free display number and tells it once the server listens.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
i=0
while [ ! -s "$work/display" ]; do
    i=$((i + 1))
    [ $i -le 200 ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
done
number=$(cat "$work/display")
display=:$number

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" "$program" \
    >"$work/stdout" 2>"$work/stderr" &
client=$!

# The window is up once the server knows a window of the program's class.
i=0
until xwininfo -display "$display" -root -tree 2>/dev/null | grep -q '("triangle" "Triangle")'; do
    i=$((i + 1))
    kill -0 "$client" 2>/dev/null || fail "the program ended before its window showed: $(cat "$work/stderr")"
    [ $i -le 400 ] || fail "no window of the program showed within 20 s"
    sleep 0.05
done

kill -"$signal" "$server"
i=0
while kill -0 "$client" 2>/dev/null; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then
        # Hung or spinning: the processor time it used tells which.
        ticks=$(awk '{ print $14 + $15 }' "/proc/$client/stat" 2>/dev/null)
        fail "the program still runs 10 s after the display went away ($ticks ticks of processor time)"
    fi
    sleep 0.1
done
wait "$client"
code=$?
client=""

echo "exit code $code; stderr:"
sed 's/^/  | /' "$work/stderr"
[ "$code" -eq 1 ] || fail "exit code $code, not 1"
lines=$(grep -c . "$work/stderr")
[ "$lines" -eq 1 ] || fail "$lines lines on stderr, not one"
exit 0

#!/bin/sh
# SPDX-License-Identifier: MIT
# Valgrind's memcheck over the program's start, compute, copy and close cycle:
#
#   valgrind-cycle.sh VALGRIND PROGRAM SUPPRESSIONS
#
# Fails on any block definitely lost and on any memory error that the
# suppressions (the libraries' own, each explained there) do not cover.
set -u
valgrind=$1
program=$2
suppressions=$3

log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$valgrind" --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=40 \
    --suppressions="$suppressions" --log-file="$log" "$program"
code=$?

grep -E 'definitely lost|indirectly lost|ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== */  /'
if [ "$code" -ne 0 ]; then
    cat "$log"
    [ "$code" -eq 99 ] && echo "FAIL: memcheck found a definite leak or a memory error" \
        || echo "FAIL: the program ended with exit code $code"
    exit 1
fi
exit 0

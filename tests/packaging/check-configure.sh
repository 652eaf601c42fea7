#!/bin/sh
# SPDX-License-Identifier: MIT
# How the project configures where its test frameworks are missing, and with the compiler
# flags a distribution's build gives: configures the sources into scratch build folders,
# with CMake's own switch that hides an installed package (CMAKE_DISABLE_FIND_PACKAGE_*)
# standing in for a system that lacks it, and reads the flags from what CMake generates.
# Usage: check-configure.sh SOURCE_DIR
set -eu

source=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/triangle-configure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

no_frameworks="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"

# configure NAME [CMAKE ARGS]: configures into $scratch/NAME, its output in $scratch/NAME.log,
# with the environment's CXXFLAGS and LDFLAGS as they are.
configure() {
    name=$1
    shift
    cmake -S "$source" -B "$scratch/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" \
        >"$scratch/$name.log" 2>&1
}

# The tests' and benchmarks' folders are configured exactly when their CTest files exist.
has_tests() {
    [ -f "$1/tests/CTestTestfile.cmake" ]
}
has_bench() {
    [ -d "$1/bench" ]
}

# Without GoogleTest and Google Benchmark, the default build leaves both out and says so.
# shellcheck disable=SC2086 # one option a word
if configure plain $no_frameworks </dev/null; then
    ! has_tests "$scratch/plain" || fail "plain: the tests are configured without GoogleTest"
    ! has_bench "$scratch/plain" || fail "plain: the benchmarks are configured without Google Benchmark"
    grep -q "GoogleTest is not installed: the tests are left out" "$scratch/plain.log" ||
        fail "plain: the configure output does not say that the tests are left out"
else
    cat "$scratch/plain.log" >&2
    fail "plain: configuring without GoogleTest and Google Benchmark failed"
fi

# Asked for by name, a missing framework stops the configure.
for part in TRIANGLE_TESTS TRIANGLE_BENCH; do
    # shellcheck disable=SC2086
    if configure "required-$part" $no_frameworks "-D$part=ON" </dev/null; then
        fail "$part=ON: configuring without its framework succeeded"
    fi
done

# BUILD_TESTING, CTest's switch, OFF leaves the tests out whatever is installed.
if configure no-testing -DBUILD_TESTING=OFF -DTRIANGLE_TESTS=ON -DTRIANGLE_BENCH=OFF </dev/null; then
    ! has_tests "$scratch/no-testing" || fail "BUILD_TESTING=OFF: the tests are configured"
else
    cat "$scratch/no-testing.log" >&2
    fail "BUILD_TESTING=OFF: configuring failed"
fi

# count FLAG FILE: how many times FLAG stands on the program's compile line or link line
# in FILE (compile_commands.json, build.ninja).
program_compile_line() {
    grep '"command":.*ui/main\.cpp' "$1/compile_commands.json" | grep -v triangle_window_test || true
}
program_link_line() {
    sed -n '/^build libexec\/triangle\/triangle:/,/^$/p' "$1/build.ninja" | grep LINK_FLAGS || true
}
count() {
    printf '%s\n' "$2" | tr ' ' '\n' | grep -c -x -e "$1" || true
}

# Without flags of the build's own, the project adds its hardening flags, once each.
if CXXFLAGS="" LDFLAGS="" configure own-flags -DTRIANGLE_TESTS=OFF -DTRIANGLE_BENCH=OFF </dev/null; then
    compile=$(program_compile_line "$scratch/own-flags")
    link=$(program_link_line "$scratch/own-flags")
    [ -n "$compile" ] || fail "own flags: no compile line of ui/main.cpp in compile_commands.json"
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2; do
        [ "$(count "$flag" "$compile")" = 1 ] || fail "own flags: $flag is not on the compile line once: $compile"
    done
    [ "$(count -Wl,-z,relro,-z,now "$link")" = 1 ] ||
        fail "own flags: -Wl,-z,relro,-z,now is not on the link line once: $link"
else
    cat "$scratch/own-flags.log" >&2
    fail "own flags: configuring failed"
fi

# With a distribution's flags (dpkg-buildflags' for a hardened build, in the form that
# debhelper gives CMake, CPPFLAGS inside CXXFLAGS), those are the only ones: each stands
# once, and the project adds no -z now where the build asked for relro alone.
distribution_cxxflags="-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2"
distribution_ldflags="-Wl,-z,relro"
if CXXFLAGS=$distribution_cxxflags LDFLAGS=$distribution_ldflags configure distribution -DTRIANGLE_TESTS=OFF -DTRIANGLE_BENCH=OFF </dev/null; then
    compile=$(program_compile_line "$scratch/distribution")
    link=$(program_link_line "$scratch/distribution")
    linker_flags=$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:STRING=//p' "$scratch/distribution/CMakeCache.txt")
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2; do
        [ "$(count "$flag" "$compile")" = 1 ] || fail "distribution flags: $flag is not on the compile line once: $compile"
    done
    [ "$linker_flags" = "$distribution_ldflags" ] ||
        fail "distribution flags: the linker flags are '$linker_flags', want '$distribution_ldflags'"
    [ "$(count -Wl,-z,relro "$link")" = 1 ] ||
        fail "distribution flags: -Wl,-z,relro is not on the link line once: $link"
    case $link in
        *now*) fail "distribution flags: the project adds -z now of its own: $link" ;;
    esac
else
    cat "$scratch/distribution.log" >&2
    fail "distribution flags: configuring failed"
fi

if [ "$failures" -ne 0 ]; then
    echo "configure: $failures check(s) failed" >&2
    exit 1
fi
echo "configure: all checks passed"

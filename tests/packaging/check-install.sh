#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch root (DESTDIR, prefix /usr) and checks that exactly the
# expected files arrive, in the shape desktops and Debian expect them.
# Usage: check-install.sh BUILD_DIR SCRATCH_DIR PROJECT_VERSION
set -eu

build=$1
root=$2
version=$3
app_id=org.triangleapp.Triangle
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$root"
mkdir -p "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

expected="usr/bin/triangle
usr/libexec/triangle/triangle
usr/libexec/triangle/triangle-bus-check
usr/share/applications/$app_id.desktop
usr/share/doc/triangle/copyright
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man1/triangle.1.gz
usr/share/metainfo/$app_id.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
    expected="$expected
usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
done

# Anything else would end up in the package too; the Debian changelog is for the package only.
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
expected=$(printf '%s\n' "$expected" | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    fail "installed files differ from the expected list (- expected, + installed):"
    printf '%s\n' "$expected" >"$root.expected"
    printf '%s\n' "$actual" >"$root.actual"
    diff -u "$root.expected" "$root.actual" | tail -n +3 >&2 || true
fi

[ -x "$root/usr/bin/triangle" ] || fail "usr/bin/triangle is not executable"
[ -x "$root/usr/libexec/triangle/triangle" ] || fail "usr/libexec/triangle/triangle is not executable"
# The launcher finds the program from its own place: installed, it starts it, and the
# program ends with 0 on SIGTERM.
runtime=$(mktemp -d)
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime "$root/usr/bin/triangle" >"$root.log" 2>&1 </dev/null &
pid=$!
sleep 0.5
kill -TERM "$pid" 2>/dev/null || true
rc=0
wait "$pid" || rc=$?
rm -rf "$runtime"
[ "$rc" -eq 0 ] || fail "the installed launcher and program ended with $rc after SIGTERM: $(cat "$root.log")"

for size in 16 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$png" ] || continue
    case $(file -b "$png") in
        "PNG image data, $size x $size,"*) ;;
        *) fail "$png is not a ${size}x${size} PNG: $(file -b "$png")" ;;
    esac
done

desktop=$root/usr/share/applications/$app_id.desktop
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "installed desktop entry does not validate"
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$root/usr/bin/$exec_name" ] || fail "desktop entry starts '$exec_name', which is not installed in usr/bin"
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ] ||
        fail "desktop entry's icon '$icon_name' has no scalable icon in the hicolor theme"
fi

# validate-tree checks the metainfo together with the desktop entry and icons it refers to.
"$(dirname "$0")/../../scripts/appstream-validate" validate-tree "$root" || fail "appstreamcli validate-tree rejects the installed tree"

man_page=$root/usr/share/man/man1/triangle.1.gz
if [ -f "$man_page" ]; then
    gzip -t "$man_page" || fail "man page is not a valid gzip file"
    gzip -dc "$man_page" | grep -q "^\.TH TRIANGLE 1 .* \"triangle $version\"" ||
        fail "man page header does not name version $version"
    warnings=$(man --warnings -l "$man_page" 2>&1 >/dev/null) || fail "man cannot format the man page"
    [ -z "$warnings" ] || fail "man page formats with warnings: $warnings"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree: all checks passed"

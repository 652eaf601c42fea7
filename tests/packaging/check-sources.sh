#!/bin/sh
# SPDX-License-Identifier: MIT
# Validates the desktop entry and the AppStream metainfo as they stand in the source tree,
# and checks that the files which name the application id and the version agree.
# Usage: check-sources.sh PACKAGING_DIR DEBIAN_DIR PROJECT_VERSION
set -eu

dir=$1
debian=$2
version=$3
app_id=org.triangleapp.Triangle
desktop=$dir/$app_id.desktop
metainfo=$dir/$app_id.metainfo.xml
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# desktop-file-validate exits 0 on warnings and hints; a clean entry makes it print nothing
# (a hint such as a missing main category means menus may hide the program).
if ! out=$(desktop-file-validate "$desktop" 2>&1); then
    fail "desktop-file-validate rejects $desktop"
fi
if [ -n "$out" ]; then
    printf '%s\n' "$out" >&2
    fail "desktop-file-validate complains about $desktop"
fi

# appstreamcli exits non-zero on errors and warnings, 0 on infos and pedantic notes
# (scripts/appstream-validate says which tag it lowers, and why).
if ! "$(dirname "$0")/../../scripts/appstream-validate" validate "$metainfo"; then
    fail "appstreamcli rejects $metainfo"
fi

key() {
    sed -n "s/^$1=//p" "$desktop"
}
[ "$(key Exec)" = triangle ] || fail "desktop entry: Exec is '$(key Exec)', want 'triangle'"
[ "$(key Icon)" = "$app_id" ] || fail "desktop entry: Icon is '$(key Icon)', want '$app_id'"
[ "$(key StartupWMClass)" = Triangle ] || fail "desktop entry: StartupWMClass is '$(key StartupWMClass)', want the X11 class 'Triangle'"

# The metainfo's id, its launchable and its newest release must match the desktop file's
# name and the project version; software centres pair the two files by these.
python3 - "$metainfo" "$app_id" "$version" <<'PY' || failures=$((failures + 1))
import sys
import xml.etree.ElementTree as ET

path, app_id, version = sys.argv[1:]
root = ET.parse(path).getroot()
problems = []
if root.findtext("id") != app_id:
    problems.append(f"id is {root.findtext('id')!r}, want {app_id!r}")
launchable = root.find("launchable[@type='desktop-id']")
if launchable is None or launchable.text != app_id + ".desktop":
    problems.append(f"launchable does not name {app_id}.desktop")
if root.find("provides/binary") is None or root.findtext("provides/binary") != "triangle":
    problems.append("provides/binary is not 'triangle'")
releases = root.findall("releases/release")
# AppStream 1.0 names the developer in <developer id=...><name>; AppStream 0.16
# (Debian 12) knows only <developer_name>, the form 1.0 replaces. Both name the same.
developer = root.find("developer")
if developer is None or not developer.get("id") or not developer.findtext("name"):
    problems.append("has no <developer> with an id and a <name>")
elif root.findtext("developer_name") != developer.findtext("name"):
    problems.append(f"<developer_name> is {root.findtext('developer_name')!r}, "
                    f"want <developer>'s name {developer.findtext('name')!r}")
if not releases or releases[0].get("version") != version:
    newest = releases[0].get("version") if releases else None
    problems.append(f"newest release is {newest!r}, want the project version {version!r}")
for p in problems:
    print(f"FAIL: {path}: {p}", file=sys.stderr)
sys.exit(1 if problems else 0)
PY

# The package version is "<project version>-<Debian revision>", taken from the changelog.
head=$(sed -n '1p' "$debian/changelog")
case $head in
    "triangle ($version-"*") "*) ;;
    *) fail "debian/changelog: newest entry '$head' is not for version $version-<revision>" ;;
esac
if ! timestamp=$(dpkg-parsechangelog -l "$debian/changelog" -S Timestamp); then
    fail "dpkg-parsechangelog cannot read debian/changelog"
elif [ "$timestamp" -gt "$(date +%s)" ]; then
    # The entry's time is the package's SOURCE_DATE_EPOCH: dpkg-deb lowers later file times
    # to it but keeps earlier ones, so an entry dated in the future puts the time of the
    # checkout and of the build into the package, and two builds differ.
    fail "debian/changelog: newest entry is dated in the future ($(date -u -d "@$timestamp"))"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "desktop entry, metainfo and changelog: all checks passed"

#!/bin/sh
# SPDX-License-Identifier: MIT
# The build tag in the caption, from sources outside this checkout: git archive's
# tarball of the commit unpacked inside another git repository, with and without a
# tag given; the same files without the commit git archive writes in; and a clone,
# whose tag follows a new commit at the next build without a new configure.
# Usage: check-build-tag.sh SOURCE_DIR PROJECT_VERSION
set -eu

source=$1
version=$2
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" != "$(cd "$source" && pwd -P)" ]; then
    echo "SKIP: $source is not the top of a git checkout"
    exit 77
fi
commit=$(git -C "$source" rev-parse HEAD)
short=$(printf '%.7s' "$commit")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/triangle-build-tag.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

git_quiet() {
    git -c user.name=test -c user.email=test@example.org -c init.defaultBranch=main "$@" >/dev/null
}

# An unrelated repository with a commit of its own, which no build may take.
outer=$scratch/outer
mkdir "$outer"
git_quiet -C "$outer" init -q
git_quiet -C "$outer" commit -q --allow-empty -m outer
outer_commit=$(git -C "$outer" rev-parse --short=7 HEAD)

caption() {
    sed -n 's/^#define TRIANGLE_BUILD_TAG "\(.*\)"$/\1/p' "$1/ui/build_tag.h"
}

# configure NAME SOURCE [CMAKE ARGS]: configures SOURCE into $scratch/NAME.build.
configure() {
    name=$1
    dir=$2
    shift 2
    cmake -S "$dir" -B "$scratch/$name.build" -G Ninja -DTRIANGLE_TESTS=OFF -DTRIANGLE_BENCH=OFF \
        "$@" >"$scratch/$name.log" 2>&1 || {
        cat "$scratch/$name.log" >&2
        fail "$name: configuring failed"
        return 1
    }
}

# expect NAME TAG [built]: the caption's tag after configuring, unless "built" is
# given, and after a build of the tag.
expect() {
    if [ -z "${3:-}" ]; then
        got=$(caption "$scratch/$1.build")
        [ "$got" = "$2" ] || fail "$1: the caption's tag is '$got' after configuring, want '$2'"
    fi
    cmake --build "$scratch/$1.build" --target build_tag >>"$scratch/$1.log" 2>&1 ||
        fail "$1: building the tag failed"
    got=$(caption "$scratch/$1.build")
    [ "$got" = "$2" ] || fail "$1: the caption's tag is '$got' after a build, want '$2'"
    echo "$1: build $got"
}

# name | how the sources are made | given tag | the tag wanted
while IFS='|' read -r name how given want; do
    dir=$outer/$name
    mkdir -p "$dir"
    git -C "$source" archive --format=tar "$commit" | tar -x -C "$dir"
    if [ "$how" = "placeholder" ]; then
        git -C "$source" show "$commit:packaging/archive-commit" >"$dir/packaging/archive-commit"
    fi
    if [ -n "$given" ]; then
        configure "$name" "$dir" -DTRIANGLE_BUILD_TAG="$given" </dev/null || continue
    else
        configure "$name" "$dir" </dev/null || continue
    fi
    expect "$name" "$(printf '%s' "$want" | sed "s/COMMIT/$short/; s/VERSION/$version/")" </dev/null
    [ "$(caption "$scratch/$name.build")" != "$version-$outer_commit" ] ||
        fail "$name: the caption names the enclosing repository's commit"
done <<'CASES'
archive|archive||VERSION-COMMIT
archive-tag-given|archive|ci.7|VERSION-ci.7
no-commit-written|placeholder||VERSION
CASES

# A clone of the commit: a new commit shows at the next build.
clone=$scratch/clone
git_quiet clone -q --no-hardlinks "$source" "$clone"
git_quiet -C "$clone" checkout -q --detach "$commit"
if configure clone "$clone"; then
    expect clone "$version-$short"
    git_quiet -C "$clone" commit -q --allow-empty -m next
    expect clone "$version-$(git -C "$clone" rev-parse --short=7 HEAD)" built
fi

if [ "$failures" -ne 0 ]; then
    echo "build tag: $failures check(s) failed" >&2
    exit 1
fi
echo "build tag: all checks passed"

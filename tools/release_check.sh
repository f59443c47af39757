#!/bin/sh
# SPDX-License-Identifier: MIT
# The source tarball as a packager and a new user meet it: tools/dist.sh gives the same bytes
# again, and from a second clone of the same commit that holds a configured build of other
# levels and settings, an untracked file and an edit it names and leaves out; unpacked into a
# scratch directory with no git history beside it, it holds the commit's files and the
# README's demo and test commands pass. (`rpmbuild -ta` of it: tests/rpm_recipe_test.sh TARBALL.)
# Usage: tools/release_check.sh [--tested] [DIR]   (the tarball and its .sha256 are left in DIR,
#                                                  default: a scratch directory)
#   --tested  the working tree's tests have passed (CI's README stage): when the working tree
#             is the commit, the unpacked tree's test workflow would build and test the same
#             files again, and is left out.
set -eu
cd "$(dirname "$0")/.."
tested=false
if [ "${1:-}" = --tested ]; then
    tested=true
    shift
fi
fail() { echo "release check: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch" # the privileged tests run a copy as another user, who must reach the tree
out=${1:-$scratch/out}

tarball=$(tools/dist.sh "$out" 2>/dev/null)
name=$(basename "$tarball" .tar.gz)
(cd "$out" && sha256sum -c --quiet "$name.tar.gz.sha256") || fail "the .sha256 does not match the tarball"
again=$(tools/dist.sh "$scratch/again" 2>/dev/null)
cmp "$tarball" "$again" || fail "two runs of tools/dist.sh gave different tarballs"

# Another clone of the commit, with what a working tree gathers: a build configured with other
# levels and settings, an untracked file, and an edit not committed, which dist names and leaves out.
git clone -q --no-hardlinks . "$scratch/clone"
git -C "$scratch/clone" checkout -q "$(git rev-parse HEAD)"
cmake -S "$scratch/clone" -B "$scratch/clone/build/other" -DBUILD_TESTING=OFF -DVESKRUN_BENCH=OFF \
    -DVESKRUN_LEVELS=x86-64 -DDEFAULT_HOME=/opt/vesk '-DVESKRUN_CONTACT=Jane Packager <jane@example.org>' >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log" >&2; fail "configuring the second clone failed"; }
echo scratch >"$scratch/clone/untracked.spec"
echo '# an edit' >>"$scratch/clone/README.md"
other=$("$scratch/clone/tools/dist.sh" "$scratch/other" 2>"$scratch/warned")
cmp "$tarball" "$other" || fail "a clone with a build, an untracked file and an edit made another tarball"
grep -qx "dist: not committed, so not in the tarball: README.md" "$scratch/warned" ||
    fail "dist did not name the edit it left out: $(cat "$scratch/warned")"
echo "release check: $name.tar.gz, $(cut -d' ' -f1 "$tarball.sha256"), the same from two runs and from a clone with a build of other levels and settings, an untracked file and an edit (named: $(cat "$scratch/warned"))"

mkdir "$scratch/unpacked"
tar -xzf "$tarball" -C "$scratch/unpacked"
tree=$scratch/unpacked/$name
[ "$(cd "$tree" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)" = "$(git ls-tree -r --name-only HEAD | LC_ALL=C sort)" ] ||
    fail "the tarball holds other files than the commit"
(cd "$tree" && cmake --workflow --preset demo >"$scratch/demo.log" 2>&1) ||
    { cat "$scratch/demo.log" >&2; fail "the demo workflow failed in the unpacked tarball"; }
if $tested && [ -z "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release check: unpacked, the commit's files; the demo workflow passed, the test workflow left to the tests that passed on this commit"
else
    ! $tested || echo "release check: the working tree is not the commit, so the unpacked tree is tested"
    (cd "$tree" && cmake --workflow --preset test >"$scratch/test.log" 2>&1) ||
        { cat "$scratch/test.log" >&2; fail "the test workflow failed in the unpacked tarball"; }
    echo "release check: unpacked, the commit's files; the demo and test workflows passed: $(grep 'tests passed' "$scratch/test.log")"
fi

#!/bin/sh
# SPDX-License-Identifier: MIT
# The source tarball as a packager and a new user meet it: the dist target run twice gives the
# same bytes; unpacked into a scratch directory with no git history beside it, the README's
# demo and test commands pass; and `rpmbuild -ta` builds every level's RPM and its -debuginfo
# from it, which rpmlint, set and filtered as the README says, has nothing to say about.
# Usage: tools/release_check.sh [--tested] [BUILD_DIR]   (default build/default, configured if need be)
#   --tested  the working tree's tests have passed (CI's README stage): when the working tree is
#             the commit and the tarball holds exactly its files, the unpacked tree's test workflow
#             would build and test the same files again, and is left out; the unpacked tree
#             still makes the same tarball without git; and rpmbuild -ta is left to the recipe
#             test (package.rpm_recipe), which built every level's RPMs from the same files.
set -eu
cd "$(dirname "$0")/.."
tested=false
if [ "${1:-}" = --tested ]; then
    tested=true
    shift
fi
build=${1:-build/default}
[ -f "$build/CMakeCache.txt" ] || cmake --preset default >/dev/null
fail() { echo "release check: $*" >&2; exit 1; }

cmake --build "$build" --target dist >/dev/null
tarball=$(ls "$build"/veskrun-*.tar.gz)
name=$(basename "$tarball" .tar.gz)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch" # the privileged tests run a copy as another user, who must reach the tree
cp "$tarball" "$scratch/first.tar.gz"
cmake --build "$build" --target dist >/dev/null
cmp "$scratch/first.tar.gz" "$tarball" || fail "two runs of dist gave different tarballs"
(cd "$build" && sha256sum -c --quiet "$name.tar.gz.sha256") || fail "the .sha256 does not match the tarball"
echo "release check: dist twice gave the same $(basename "$tarball"), $(cut -d' ' -f1 "$tarball.sha256")"

mkdir "$scratch/unpacked" "$scratch/sources"
tar -xzf "$tarball" -C "$scratch/unpacked"
[ ! -e "$scratch/unpacked/$name/.git" ] || fail "the tarball carries .git"
(cd "$scratch/unpacked/$name" && cmake --workflow --preset demo >"$scratch/demo.log" 2>&1) ||
    { cat "$scratch/demo.log" >&2; fail "the demo workflow failed in the unpacked tarball"; }
same_files=false
if $tested && [ -z "$(git status --porcelain 2>/dev/null)" ] && [ -n "$(git rev-parse HEAD 2>/dev/null)" ]; then
    same_files=true
    mkdir "$scratch/committed"
    git archive --format=tar HEAD | tar -xf - -C "$scratch/committed"
    cp "$scratch/unpacked/$name/veskrun.spec" "$scratch/committed/"
    mv "$scratch/unpacked/$name/build" "$scratch/build.demo"
    diff -r "$scratch/committed" "$scratch/unpacked/$name" >"$scratch/diff.log" 2>&1 ||
        { cat "$scratch/diff.log" >&2; fail "the tarball holds other files than the commit"; }
    mv "$scratch/build.demo" "$scratch/unpacked/$name/build"
    (cd "$scratch/unpacked/$name" && cmake --build build/default --target dist >"$scratch/dist.log" 2>&1) ||
        { cat "$scratch/dist.log" >&2; fail "dist failed in the unpacked tarball"; }
    cmp "$tarball" "$scratch/unpacked/$name/build/default/$name.tar.gz" ||
        fail "dist in the unpacked tarball, without git, gave another tarball"
    echo "release check: unpacked, the demo workflow passed; the tarball holds the commit the tests passed on, and makes itself again without git"
else
    ! $tested || echo "release check: the working tree is not the commit ($(git status --porcelain | wc -l) changes), so the unpacked tree is tested"
    (cd "$scratch/unpacked/$name" && cmake --workflow --preset test >"$scratch/test.log" 2>&1) ||
        { cat "$scratch/test.log" >&2; fail "the test workflow failed in the unpacked tarball"; }
    echo "release check: unpacked, the demo and test workflows passed: $(grep 'tests passed' "$scratch/test.log")"
fi

if $tested && $same_files; then
    echo "release check: rpmbuild -ta left to the recipe test, which built every level from the same files"
    exit 0
fi
# rpmbuild -ta, as the README says, for the first level and then every other.
cp "$tarball" "$scratch/sources/"
levels=$(cut -d' ' -f1 "$build/levels.txt")
first=$(echo "$levels" | head -1)
for level in $levels; do
    define=""
    [ "$level" = "$first" ] || define="veskrun_level $level"
    rpmbuild -ta --nodeps --define "_topdir $scratch/rpmbuild" --define "_smp_ncpus_max 4" ${define:+--define "$define"} \
        "$scratch/sources/$name.tar.gz" >"$scratch/rpmbuild.log" 2>&1 ||
        { cat "$scratch/rpmbuild.log" >&2; fail "rpmbuild -ta of $level failed"; }
done
rpms=$(ls "$scratch"/rpmbuild/RPMS/*/*.rpm)
for package in $(cut -d' ' -f2 "$build/levels.txt"); do
    for rpm in "$package-${name#veskrun-}-" "$package-debuginfo-${name#veskrun-}-"; do
        echo "$rpms" | grep -q "/$rpm[^/]*\.rpm$" || fail "rpmbuild -ta made no $rpm*.rpm: $rpms"
    done
done
rpmlint -c packaging/rpmlint.toml -r packaging/rpmlintrc $rpms >"$scratch/rpmlint.log" 2>&1 &&
    ! grep -E ': [EW]: ' "$scratch/rpmlint.log" || { cat "$scratch/rpmlint.log" >&2; fail "rpmlint judged the RPMs"; }
echo "release check: rpmbuild -ta made $(echo "$rpms" | wc -l) RPMs, rpmlint-clean:" $(echo "$rpms" | xargs -n1 basename)

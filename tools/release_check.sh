#!/bin/sh
# SPDX-License-Identifier: MIT
# The source tarball as a packager and a new user meet it: the dist target run twice gives the
# same bytes; unpacked into a scratch directory with no git history beside it, the README's
# demo and test commands pass; and `rpmbuild -ta` builds every level's RPM and its -debuginfo
# from it, which rpmlint, set and filtered as the README says, has nothing to say about.
# Usage: tools/release_check.sh [BUILD_DIR]   (default build/default, configured if need be)
set -eu
cd "$(dirname "$0")/.."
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
(cd "$scratch/unpacked/$name" && cmake --workflow --preset test >"$scratch/test.log" 2>&1) ||
    { cat "$scratch/test.log" >&2; fail "the test workflow failed in the unpacked tarball"; }
echo "release check: unpacked, the demo and test workflows passed: $(grep 'tests passed' "$scratch/test.log")"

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

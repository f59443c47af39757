#!/bin/sh
# SPDX-License-Identifier: MIT
# The source tarball: HEAD's tree under veskrun-<version>/, as git archive writes it (each file
# dated at the commit, owned by root, its mode from git: rwx or rw for the owner, read and
# search for the others), compressed by gzip without a name or a time stamp. The same commit
# gives the same bytes whatever builds, settings or untracked files the working tree holds;
# changes not yet committed are left out, and named.
# The version is that of HEAD's veskrun.spec, by which `rpmbuild -ta` finds the tree inside.
# Usage: tools/dist.sh [DIR]   writes DIR/veskrun-<version>.tar.gz and its .sha256 (DIR: the
#                              current directory unless given) and prints the tarball's path
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "dist: $*" >&2; exit 1; }
[ -e "$top/.git" ] || fail "$top is not a git clone: the tarball is made from its last commit"
version=$(git -C "$top" show HEAD:veskrun.spec | sed -n 's/^Version:[[:space:]]*//p')
[ -n "$version" ] || fail "HEAD's veskrun.spec has no Version:"
name=veskrun-$version
git -C "$top" diff --name-only HEAD | sed 's/^/dist: not committed, so not in the tarball: /' >&2
mkdir -p "${1:-.}"
dir=$(cd "${1:-.}" && pwd)
git -C "$top" -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$dir/$name.tar.gz"
(cd "$dir" && sha256sum "$name.tar.gz" >"$name.tar.gz.sha256")
echo "$dir/$name.tar.gz"

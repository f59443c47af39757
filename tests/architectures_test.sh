#!/bin/bash
# SPDX-License-Identifier: MIT
# Every place that names the architectures follows their table, cmake/architectures.txt: each
# row names the Debian releases it is a release architecture of, as its row in the README's table
# of architectures does, and a row with a cross preset
# has its configure, build, test and workflow presets, a toolchain file whose triple the row's
# pattern matches, its Debian packages in tools/prerequisites.txt, and a row in the README's
# table of architectures (tested under the toolchain file's emulator, or natively); no cross
# preset, cross compiler in the prerequisites or README row is left over without a row of the
# table; .ci/run and doc/HACKING.md's recipe name the table.
# Usage: architectures_test.sh SOURCE_DIR
set -eu
keep_going=yes
. "$(dirname "$0")/lib.sh"
need_program jq
source=$1
presets=$source/CMakePresets.json
jq -e . "$presets" >/dev/null || fail "CMakePresets.json is not JSON"
# The Debian packages tools/prerequisites.txt names, one a line.
prerequisites=$(sed 's/#.*//' "$source/tools/prerequisites.txt" | tr -s ' \t' '\n' | sed '/^$/d')
# The README's table of architectures: "| <Debian name>, glibc | `<preset>` ... | <tested> | ...".
readme_rows=$(grep -E '^\| [a-z0-9]+, glibc \|' "$source/README.md" || true)
[ -n "$readme_rows" ] || fail "found no row \"| <architecture>, glibc | ...\" in the README's table of architectures"

rows=0 crosses=0 table_debs="" table_presets="" table_packages=""
while read -r line; do
    case $line in '#'* | '') continue ;; esac
    rows=$((rows + 1))
    read -r -a row <<<"$line"
    if ((${#row[@]} != 6)); then
        fail "a row of cmake/architectures.txt has ${#row[@]} columns, not 6: $line"
        continue
    fi
    pattern=${row[0]} deb=${row[1]} releases=${row[3]} preset=${row[4]} packages=${row[5]}
    table_debs+=" $deb "
    [[ $releases =~ ^(-|(12|13)(,(12|13))*)$ ]] ||
        fail "$deb: its releases are '$releases', not Debian releases (12, 13) separated by commas, or -"
    # Its row in the README, whose last column names the same releases.
    readme_row=$(grep -F "| $deb, glibc |" <<<"$readme_rows" || true)
    if [ -z "$readme_row" ]; then
        fail "$deb: the README's table of architectures has no row \"| $deb, glibc | ...\""
        continue
    fi
    if [ "$releases" = - ]; then wanted=-; else wanted="Debian ${releases//,/, }"; fi
    last=${readme_row%|}
    last=${last##*|}
    read -r last <<<"$last"
    [ "$last" = "$wanted" ] || fail "$deb: the README's table says it is a release architecture of '$last', not $wanted"
    [ "$preset" = - ] && continue
    crosses=$((crosses + 1))
    table_presets+=" $preset "
    for kind in configurePresets buildPresets testPresets workflowPresets; do
        jq -e --arg kind "$kind" --arg name "$preset" '.[$kind] | any(.name == $name)' "$presets" >/dev/null ||
            fail "$deb: CMakePresets.json has no $kind entry named $preset"
    done
    # The toolchain file of its configure preset: the triple and the emulator it names.
    emulator=""
    toolchain=$(jq -r --arg name "$preset" '.configurePresets[] | select(.name == $name) | .toolchainFile // ""' "$presets")
    toolchain=${toolchain//'${sourceDir}'/$source}
    if [ -z "$toolchain" ] || [ ! -f "$toolchain" ]; then
        fail "$deb: the preset $preset names no toolchain file that exists ('$toolchain')"
    else
        triple=$(sed -n 's/^set(VESKRUN_CROSS_TRIPLE "\{0,1\}\([^")]*\)"\{0,1\})$/\1/p' "$toolchain")
        [[ -n $triple && $triple =~ $pattern ]] ||
            fail "$deb: the toolchain file $toolchain names a triple ('$triple') that $pattern does not match"
        emulator=$(sed -n 's/^set(VESKRUN_CROSS_QEMU "\{0,1\}\([^")]*\)"\{0,1\})$/\1/p' "$toolchain")
    fi
    for package in ${packages//,/ }; do
        table_packages+=" $package "
        grep -qxF -- "$package" <<<"$prerequisites" || fail "$deb: tools/prerequisites.txt lacks $package"
    done
    # The README's row: the preset that builds it, and how it is tested.
    IFS='|' read -r _ _ built_by tested _ <<<"$readme_row"
    read -r built_by <<<"$built_by"
    read -r tested <<<"$tested"
    [ "$built_by" = "\`$preset\`" ] || fail "$deb: the README's table says it is built by $built_by, not \`$preset\`"
    if [ -n "$emulator" ]; then wanted="under \`$emulator\`"; else wanted=natively; fi
    case $tested in "$wanted"*) ;; *) fail "$deb: the README's table says it is tested '$tested', not $wanted" ;; esac
done <"$source/cmake/architectures.txt"
((rows > 0)) || fail "found no architecture in cmake/architectures.txt"

# Nothing left over: cross presets, cross compilers and README rows all belong to a row.
for preset in $(jq -r '.workflowPresets[].name | select(startswith("cross-"))' "$presets"); do
    case $table_presets in *" $preset "*) ;; *) fail "the preset $preset has no row in cmake/architectures.txt" ;; esac
done
for package in $(grep -E '^g\+\+-.*-linux-' <<<"$prerequisites"); do
    case $table_packages in *" $package "*) ;; *) fail "tools/prerequisites.txt names $package, which no row of cmake/architectures.txt needs" ;; esac
done
while IFS='|' read -r _ name _; do
    deb=${name%%,*}
    deb=${deb# }
    case $table_debs in *" $deb "*) ;; *) fail "the README's table of architectures has a row for $deb, which cmake/architectures.txt lacks" ;; esac
done <<<"$readme_rows"

grep -qF cmake/architectures.txt "$source/.ci/run" || fail ".ci/run does not take its cross builds from cmake/architectures.txt"
grep -qF 'a row of `cmake/architectures.txt`' "$source/doc/HACKING.md" ||
    fail "doc/HACKING.md's recipe for a new cross target names no \"row of \`cmake/architectures.txt\`\""
((failed == 0)) || exit 1
echo "architectures test: ok ($crosses cross builds)"

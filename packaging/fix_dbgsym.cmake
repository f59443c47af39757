# SPDX-License-Identifier: MIT
# Run by cpack after packing; mends the -dbgsym packages (.ddeb) and packs each again
# (dpkg-deb clamps file times to SOURCE_DATE_EPOCH):
# - CPack 3.25 writes their md5sums with the absolute paths of its staging area, so dpkg cannot
#   verify them and they differ between two build directories: rewritten relative to the root;
# - the .debug files are data, mode 0644, not executables;
# - /usr/share/doc/<package>-dbgsym is a link to the main package's documentation, copyright
#   and changelog included, as Debian's own debug packages have it (they depend on it);
# - the levels' packages all ship the stand-in's debug file under the same build id, so each
#   conflicts with and replaces the others, as their main packages do;
# - the plain veskrun-dbgsym breaks the other levels' programs of its version by their own
#   names: its dependency on its program's package (veskrun (= <version>)) is met by the
#   versioned Provides of another level's package of that version as well, and would let it stay
#   beside a program whose debug symbols it does not hold. (The others depend on their program by
#   its own name, which nothing else provides; and a Breaks on veskrun would be met by that
#   Provides of their own program.)
include(${CPACK_VESKRUN_PACKAGING_SETTINGS})
foreach(package_file IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package_file MATCHES "\\.ddeb$")
        continue()
    endif()
    set(root ${package_file}.d)
    file(REMOVE_RECURSE ${root})
    execute_process(COMMAND dpkg-deb -R ${package_file} ${root} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dpkg-deb -R ${package_file} failed")
    endif()

    file(STRINGS ${root}/DEBIAN/control name REGEX "^Package: ")
    string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" main "${name}")
    file(GLOB_RECURSE debug_files ${root}/usr/lib/debug/*.debug)
    foreach(debug_file IN LISTS debug_files)
        file(CHMOD ${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    file(MAKE_DIRECTORY ${root}/usr/share/doc)
    file(CREATE_LINK ${main} ${root}/usr/share/doc/${main}-dbgsym SYMBOLIC)

    set(others "")
    set(other_programs "")
    foreach(package IN LISTS VESKRUN_PACKAGES)
        if(NOT package STREQUAL main)
            list(APPEND others ${package}-dbgsym)
            if(main STREQUAL "veskrun")
                list(APPEND other_programs "${package} (= ${CPACK_PACKAGE_VERSION})")
            endif()
        endif()
    endforeach()
    file(READ ${root}/DEBIAN/control control)
    if(others)
        string(JOIN ", " others ${others})
        set(breaks "")
        if(other_programs)
            string(JOIN ", " other_programs ${other_programs})
            set(breaks "Breaks: ${other_programs}\n")
        endif()
        string(REGEX REPLACE "\n(Depends: [^\n]*)\n" "\n${breaks}Conflicts: ${others}\n\\1\n" control "${control}")
        string(REGEX REPLACE "\n(Priority: [^\n]*)\n" "\n\\1\nReplaces: ${others}\n" control "${control}")
    endif()
    file(WRITE ${root}/DEBIAN/control "${control}")

    file(READ ${root}/DEBIAN/md5sums sums)
    string(REGEX REPLACE "  [^\n]*/usr/lib/debug/" "  usr/lib/debug/" sums "${sums}")
    file(WRITE ${root}/DEBIAN/md5sums "${sums}")
    execute_process(COMMAND dpkg-deb --root-owner-group -b ${root} ${package_file}
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dpkg-deb -b ${package_file} failed")
    endif()
    file(REMOVE_RECURSE ${root})
endforeach()

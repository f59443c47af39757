# SPDX-License-Identifier: MIT
# Run by cpack after packing. CPack 3.25 writes the -dbgsym packages' md5sums with the absolute
# paths of its staging area, so dpkg cannot verify them and they differ between two build
# directories; this rewrites them relative to the root, as dpkg expects, and packs the .ddeb
# again (dpkg-deb clamps file times to SOURCE_DATE_EPOCH).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.ddeb$")
        continue()
    endif()
    set(root ${package}.d)
    file(REMOVE_RECURSE ${root})
    execute_process(COMMAND dpkg-deb -R ${package} ${root} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dpkg-deb -R ${package} failed")
    endif()
    file(READ ${root}/DEBIAN/md5sums sums)
    string(REGEX REPLACE "  [^\n]*/usr/lib/debug/" "  usr/lib/debug/" sums "${sums}")
    file(WRITE ${root}/DEBIAN/md5sums "${sums}")
    execute_process(COMMAND dpkg-deb --root-owner-group -b ${root} ${package}
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dpkg-deb -b ${package} failed")
    endif()
    file(REMOVE_RECURSE ${root})
endforeach()

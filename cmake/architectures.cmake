# SPDX-License-Identifier: MIT
# The target's architecture as each package format names it, from the compiler's triple
# (VESKRUN_TARGET_TRIPLE, cmake/flags.cmake). The processor alone does not tell armhf from armel:
# the triple's ABI part does. Sets:
#   VESKRUN_DEB_ARCH   Debian's architecture name: amd64, arm64, armhf, armel, i386, ...
#   VESKRUN_RPM_ARCH   the RPM architecture: x86_64, aarch64, armv7hl, armv5tel, i686, ...

# The table is cmake/architectures.txt: a triple's pattern, the Debian and the RPM name, ...
unset(VESKRUN_DEB_ARCH)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/architectures.txt rows REGEX "^[^#]")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "[ \t]+" ";" row "${row}")
    list(GET row 0 pattern)
    if(VESKRUN_TARGET_TRIPLE MATCHES "${pattern}")
        list(GET row 1 VESKRUN_DEB_ARCH)
        list(GET row 2 VESKRUN_RPM_ARCH)
        break()
    endif()
endforeach()
if(NOT DEFINED VESKRUN_DEB_ARCH)
    message(WARNING "no package architecture known for the target ${VESKRUN_TARGET_TRIPLE}: the packages are "
                    "named ${VESKRUN_TARGET_PROCESSOR}; add the target to cmake/architectures.txt")
    set(VESKRUN_DEB_ARCH ${VESKRUN_TARGET_PROCESSOR})
    set(VESKRUN_RPM_ARCH ${VESKRUN_TARGET_PROCESSOR})
endif()

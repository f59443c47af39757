# SPDX-License-Identifier: MIT
# The target's architecture as each package format names it, from the compiler's triple
# (VESKRUN_TARGET_TRIPLE, cmake/flags.cmake). The processor alone does not tell armhf from armel:
# the triple's ABI part does. Sets:
#   VESKRUN_DEB_ARCH   Debian's architecture name: amd64, arm64, armhf, armel, i386, ...
#   VESKRUN_RPM_ARCH   the RPM architecture: x86_64, aarch64, armv7hl, armv5tel, i686, ...

# <regular expression over the triple> <Debian architecture> <RPM architecture>
set(architectures
    "^x86_64-.*-gnu$"           amd64    x86_64
    "^aarch64-.*-gnu$"          arm64    aarch64
    "^arm.*-gnueabihf$"         armhf    armv7hl
    "^arm.*-gnueabi$"           armel    armv5tel
    "^i[3-6]86-.*-gnu$"         i386     i686
    "^powerpc64le-.*-gnu$"      ppc64el  ppc64le
    "^s390x-.*-gnu$"            s390x    s390x
    "^riscv64-.*-gnu$"          riscv64  riscv64
    "^mips64el-.*-gnuabi64$"    mips64el mips64el)

unset(VESKRUN_DEB_ARCH)
list(LENGTH architectures length)
math(EXPR last "${length} - 1")
foreach(index RANGE 0 ${last} 3)
    list(GET architectures ${index} pattern)
    if(VESKRUN_TARGET_TRIPLE MATCHES "${pattern}")
        math(EXPR deb "${index} + 1")
        math(EXPR rpm "${index} + 2")
        list(GET architectures ${deb} VESKRUN_DEB_ARCH)
        list(GET architectures ${rpm} VESKRUN_RPM_ARCH)
        break()
    endif()
endforeach()
if(NOT DEFINED VESKRUN_DEB_ARCH)
    message(WARNING "no package architecture known for the target ${VESKRUN_TARGET_TRIPLE}: the packages are "
                    "named ${VESKRUN_TARGET_PROCESSOR}; add the target to cmake/architectures.cmake")
    set(VESKRUN_DEB_ARCH ${VESKRUN_TARGET_PROCESSOR})
    set(VESKRUN_RPM_ARCH ${VESKRUN_TARGET_PROCESSOR})
endif()

# SPDX-License-Identifier: MIT
# Cross build for a Linux target with one of Debian's cross toolchains (g++-<triple>), included by
# the per-target toolchain files (cmake/<triple>.cmake), which set beforehand:
#   VESKRUN_CROSS_TRIPLE     the toolchain's triple: its compilers are <triple>-gcc and <triple>-g++,
#                            its libraries under /usr/<triple>
#   CMAKE_SYSTEM_PROCESSOR   the target's processor
#   VESKRUN_CROSS_QEMU       the qemu-user program that runs the target's programs on this host,
#                            or empty where the host runs them itself
# The tests run under that emulator, with the target's libraries from the toolchain. Each
# architecture's preset takes its file: cmake --workflow --preset cross-<Debian's name>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VESKRUN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VESKRUN_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VESKRUN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(VESKRUN_CROSS_QEMU)
    # By its bare name, as a user would write it: whatever runs the emulator looks it up on PATH.
    find_program(VESKRUN_QEMU_FOR_TARGET ${VESKRUN_CROSS_QEMU} REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VESKRUN_CROSS_QEMU};-L;/usr/${VESKRUN_CROSS_TRIPLE})
endif()

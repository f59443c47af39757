# SPDX-License-Identifier: MIT
# Cross build for Linux with one of Debian's cross toolchains (g++-<triple>), included by the
# toolchain files cmake/<triple>.cmake, each taken by its architecture's preset (cmake
# --workflow --preset cross-<Debian's name>), which set beforehand VESKRUN_CROSS_TRIPLE (the
# compilers <triple>-gcc and <triple>-g++, the libraries under /usr/<triple>),
# CMAKE_SYSTEM_PROCESSOR, and VESKRUN_CROSS_QEMU: the qemu-user program under which the tests
# run, with the toolchain's libraries (empty: the host runs the target's programs itself).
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

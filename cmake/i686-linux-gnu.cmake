# SPDX-License-Identifier: MIT
# 32-bit x86 (Debian i386), g++-i686-linux-gnu, tested natively: an x86-64 Linux kernel runs its programs.
set(VESKRUN_CROSS_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VESKRUN_CROSS_QEMU "")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)

# SPDX-License-Identifier: MIT
# 32-bit Arm with the soft-float ABI (Debian armel), g++-arm-linux-gnueabi, tested under qemu-arm.
set(VESKRUN_CROSS_TRIPLE arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(VESKRUN_CROSS_QEMU "qemu-arm")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)

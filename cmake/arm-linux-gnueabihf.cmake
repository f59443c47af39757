# SPDX-License-Identifier: MIT
# 32-bit Arm with the hardware floating-point ABI (Debian armhf), g++-arm-linux-gnueabihf, tested under qemu-arm.
set(VESKRUN_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(VESKRUN_CROSS_QEMU "qemu-arm")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
